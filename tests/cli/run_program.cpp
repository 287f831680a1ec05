/*
 * Runs a program in a forked child whose standard output and error go to files in a fresh
 * temporary folder. The parent waits for the child, then reads the files back and removes them
 * with the folder. Since output lands in files rather than pipes, the child cannot block on a full
 * pipe while the parent waits. The two runners differ in standard input: one redirects a file, the
 * other types into a pseudo-terminal.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace ormid_test {

std::string make_temp_folder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/ormid-cli-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy; on failure
  // the result is an empty string.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

namespace {

// The pointers borrow from `program` and `args`, which must outlive the vector; execv needs the
// closing null.
std::vector<char*> argument_vector(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

ProgramRun run_program_on_terminal(const std::string& program,
                                   const std::vector<std::string>& args,
                                   const std::string& input) {
  ProgramRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  std::string terminal = ptsname(master);
  std::string folder = make_temp_folder();
  std::string out_path = folder + "/out", err_path = folder + "/err";
  std::vector<char*> argv = argument_vector(program, args);
  pid_t child = fork();
  if (child == 0) {
    // A new session detaches the child from the parent's controlling terminal.
    setsid();
    int in = open(terminal.c_str(), O_RDWR);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    // A failed execv shows up as status 127; _exit skips the exit handlers and stream flushes
    // inherited from the parent.
    _exit(127);
  }
  // The terminal's line mode takes \x04 as end-of-file only at the start of a line, so `input`
  // needs to be empty or end in a newline.
  std::string typed = input + "\x04";
  if (write(master, typed.data(), typed.size()) < 0) kill(child, SIGKILL);
  int wait_status = 0;
  if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
    run.status = WEXITSTATUS(wait_status);
  // Closing the master hangs up the terminal, so it stays open until the child has ended.
  close(master);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  rmdir(folder.c_str());
  return run;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const Environment& environment) {
  std::string folder = make_temp_folder();
  std::string in_path = folder + "/in", out_path = folder + "/out", err_path = folder + "/err";
  write_file(in_path, input);
  pid_t child = fork();
  if (child == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Changes happen in the child, leaving the parent's environment alone; a name in both lists
    // ends up set.
    for (const auto& name : environment.unset) unsetenv(name.c_str());
    for (const auto& entry : environment.set) setenv(entry.first.c_str(), entry.second.c_str(), 1);
    std::vector<char*> argv = argument_vector(program, args);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int wait_status = 0;
  if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
    run.status = WEXITSTATUS(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  // rmdir removes only an empty folder, so the files go first.
  rmdir(folder.c_str());
  return run;
}

}  // namespace ormid_test
