// Where the ormid program's results go: a full disk and a closed pipe are
// noticed, --output puts a file in place only when it is complete (also
// when the run is interrupted), and a batch streamed in slices gives the
// results of one call.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using ormid_test::csv_rows;
using ormid_test::ormid;
using ormid_test::ProgramRun;
using ormid_test::run_program;

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

TEST(CliWrites, AFullDiskIsReportedAndAClosedPipeEndsQuietly) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::vector<std::string> commands[] = {
      {"sobol", "--count", "100000"},
      {"mvn", "--lower", "0", "--upper", "1"},
      {"bvn", "--lower", "0,0", "--upper", "1,1", "--corr", "0"},
      {"rule", "jacobi", "-n", "3"},
      {"batch", "-n", "1", "/dev/null"},
      {"--help"},
      {"mvn", "--help"},
      {"--version"}};
  for (const auto& args : commands) {
    std::string line = ormid_test::kOrmid;
    for (const std::string& arg : args) line += " '" + arg + "'";
    ProgramRun run = run_program("/bin/sh", {"-c", line + " > /dev/full"});
    EXPECT_EQ(run.status, 1) << line;
    EXPECT_EQ(run.err, "ormid: cannot write standard output: No space left on device\n") << line;
  }
  // A reader that stops early: the program ends without a word, killed by
  // SIGPIPE as the usual tools are, or (SIGPIPE ignored) with status 1.
  std::string pipe = ormid_test::kOrmid + " sobol --count 1000000 | head -n 1";
  for (const std::string& prefix : {std::string(), std::string("trap '' PIPE; ")}) {
    ProgramRun run = run_program("/bin/sh", {"-c", prefix + pipe});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "x1,x2\n");
    EXPECT_TRUE(run.err.empty()) << prefix << ": " << run.err;
  }
}

TEST(CliOutputFile, WrittenWhenCompleteAndUntouchedOtherwise) {
  std::string folder = ormid_test::make_temp_folder();
  std::string file = folder + "/result.csv";
  ProgramRun sobol = ormid({"sobol", "--count", "5", "--output", file});
  ASSERT_EQ(sobol.status, 0) << sobol.err;
  EXPECT_TRUE(sobol.out.empty());
  EXPECT_EQ(ormid_test::read_file(file), ormid({"sobol", "--count", "5"}).out);
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_NE(status.st_mode & 0044, 0u) << "a result file is as readable as any new file";

  // Every subcommand that prints results takes --output.
  const std::vector<std::string> commands[] = {
      {"mvn", "--lower", "0", "--upper", "1", "-o", file},
      {"mvt", "--nu", "3", "--lower", "0", "--upper", "1", "--output=" + file},
      {"bvn", "--lower", "0,0", "--upper", "1,1", "--corr", "0", "--output", file},
      {"rule", "hermite", "-n", "2", "--output", file},
      {"batch", "-n", "1", "--output", file, "-"},
      {"quantile", "--p", "0.9", "-n", "1", "--output", file},
      {"demo", "--output", file}};
  for (const auto& args : commands) {
    ormid_test::write_file(file, "old\n");
    ProgramRun run = ormid(args, "-inf,0\n");
    ASSERT_EQ(run.status, 0) << args[0] << ": " << run.err;
    std::vector<std::string> to_stdout;
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "-o" || args[i] == "--output") ++i;
      else if (args[i].compare(0, 9, "--output=") != 0) to_stdout.push_back(args[i]);
    }
    EXPECT_EQ(ormid_test::read_file(file), ormid(to_stdout, "-inf,0\n").out) << args[0];
  }

  // A bad row after good ones: the existing file stays as it was, and no
  // temporary file is left behind.
  ormid_test::write_file(file, "old\n");
  std::string rows;
  for (int i = 0; i < 20000; ++i) rows += "-inf,0\n";
  ProgramRun bad = ormid({"batch", "-n", "1", "--output", file}, rows + "0,x\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 20001: upper limit 1: 'x' is not a number"), std::string::npos) << bad.err;
  EXPECT_EQ(ormid_test::read_file(file), "old\n");
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"result.csv"});

  // A link keeps pointing at the file, which gets the results.
  ormid_test::write_file(folder + "/real.csv", "old\n");
  ASSERT_EQ(symlink("real.csv", (folder + "/link.csv").c_str()), 0);
  ASSERT_EQ(ormid({"sobol", "-n", "1", "-o", folder + "/link.csv"}).status, 0);
  struct stat link_status;
  ASSERT_EQ(lstat((folder + "/link.csv").c_str(), &link_status), 0);
  EXPECT_TRUE(S_ISLNK(link_status.st_mode));
  EXPECT_EQ(ormid_test::read_file(folder + "/real.csv"), "x1,x2\n0.5,0.5\n");
  unlink((folder + "/link.csv").c_str());
  unlink((folder + "/real.csv").c_str());
  // Special files are written as they stand, never replaced.
  ProgramRun to_null = ormid({"sobol", "-o", "/dev/null"});
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  ProgramRun to_stdout = ormid({"sobol", "-n", "1", "-o", "/dev/stdout"});
  EXPECT_EQ(to_stdout.out, "x1,x2\n0.5,0.5\n") << to_stdout.err;
  ASSERT_EQ(lstat("/dev/stdout", &link_status), 0);
  EXPECT_FALSE(S_ISREG(link_status.st_mode));

  ProgramRun not_there = ormid({"sobol", "--output", folder + "/none/result.csv"});
  EXPECT_EQ(not_there.status, 2);
  EXPECT_NE(not_there.err.find("--output: cannot write in " + folder + "/none"), std::string::npos)
      << not_there.err;
  ProgramRun directory = ormid({"sobol", "--output", folder});
  EXPECT_NE(directory.err.find("is a directory"), std::string::npos) << directory.err;
  ormid_test::remove_folder(folder);
}

// Whether the process has a regular file open of more than `bytes` bytes
// (its output, named or not).
bool writes_more_than(pid_t pid, off_t bytes) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& name : folder_entries(fds)) {
    struct stat status;
    if (stat((fds + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > bytes)
      return true;
  }
  return false;
}

// A long run stopped by a signal while it writes, SIGKILL included.
TEST(CliOutputFile, AnInterruptedRunLeavesNoPartialFile) {
  std::string folder = ormid_test::make_temp_folder();
  std::string file = folder + "/points.csv";
  for (int signal_number : {SIGTERM, SIGINT, SIGKILL}) {
    ormid_test::write_file(file, "old\n");
    pid_t child = fork();
    if (child == 0) {
      execl(ormid_test::kOrmid.c_str(), "ormid", "sobol", "--dim", "6", "--count", "1000000000",
            "--output", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the temporary file has grown: the run is writing.
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
      usleep(5000);
      writing = writes_more_than(child, 1 << 17);
    }
    EXPECT_TRUE(writing) << "no temporary file grew";
    kill(child, signal_number);
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number);
    EXPECT_EQ(ormid_test::read_file(file), "old\n");
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"points.csv"});
  }
  ormid_test::remove_folder(folder);
}

// Hidden files of the temporary-name pattern beside the target: one that
// no process holds and that is old is what a killed run left, and the next
// run removes it; one that a living process holds locked, a recent one, or
// one of another name are left alone.
TEST(CliOutputFile, TheNextRunRemovesWhatAKilledRunLeft) {
  const std::string folder = ormid_test::make_temp_folder();
  const std::string file = folder + "/result.csv";
  auto hidden = [&](const std::string& name, bool old) {
    const std::string path = folder + "/" + name;
    ormid_test::write_file(path, "partial");
    if (old) {
      timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    return path;
  };
  hidden(".result.csv.Ab12Cd", true);          // left by a killed run
  hidden(".result.csv.Xy34Zw", false);         // just made by a run starting now
  hidden(".result.csv.notours", true);         // not the pattern
  hidden(".other.csv.Qr56St", true);           // another target's
  const std::string held = hidden(".result.csv.Hh78Jj", true);
  const int fd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);            // a run that is still writing
  ASSERT_EQ(ormid({"sobol", "-n", "1", "--output", file}).status, 0);
  close(fd);
  std::vector<std::string> left = folder_entries(folder);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.csv.Qr56St", ".result.csv.Hh78Jj",
                                            ".result.csv.Xy34Zw", ".result.csv.notours",
                                            "result.csv"}));
  ormid_test::remove_folder(folder);
}

TEST(CliOutput, EveryCompleteCsvResultEndsWithItsLastNewline) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"sobol", "--count", "3"}, {"rule", "laguerre", "-n", "3"}, {"bvn"}, {"batch", "-n", "1"}}) {
    ProgramRun run = ormid(args, args[0] == "bvn" ? "-inf,-inf,0,0,0.5\n" : "-inf,0\n");
    ASSERT_EQ(run.status, 0) << args[0] << ": " << run.err;
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n') << args[0];
  }
}

// The batch function called once with every row, as a host calls it.
using ClassicBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*);

TEST(CliBatch, StreamedSlicesGiveTheResultsOfOneCall) {
  // Three variables of a random method: every row draws from the
  // generator, so a slice boundary would show if it changed anything. More
  // rows than one slice holds.
  const int rows = 12000, n = 3;
  std::string input;
  std::vector<double> lower, upper, codes;
  for (int i = 0; i < rows; ++i) {
    double a = -1 - (i % 7) * 0.1, b = 0.5 + (i % 5) * 0.2;
    input += std::to_string(a) + "," + std::to_string(a) + ",-inf," + std::to_string(b) + ",inf," +
             std::to_string(b) + "\n";
    double row_lower[3] = {std::stod(std::to_string(a)), std::stod(std::to_string(a)), -INFINITY};
    double row_upper[3] = {std::stod(std::to_string(b)), INFINITY, std::stod(std::to_string(b))};
    double row_codes[3] = {2, 1, 0};
    for (int j = 0; j < n; ++j) {
      lower.push_back(row_lower[j]);
      upper.push_back(row_upper[j]);
      codes.push_back(row_codes[j]);
    }
  }
  ProgramRun run = ormid({"batch", "-n", "3", "--nu", "4", "--method", "crude", "--corr",
                          "0.3,0.2,0.1", "--maxpts", "200", "--abseps", "0"},
                         input);
  ASSERT_EQ(run.status, 0) << run.err;
  auto printed = csv_rows(run.out);
  ASSERT_EQ(printed.size(), static_cast<size_t>(rows));

  // A fresh process holds the library's load-time state, as the program did.
  std::vector<double> value(rows), error(rows), status(rows);
  std::string result_path = ormid_test::make_temp_folder() + "/values";
  pid_t child = fork();
  if (child == 0) {
    void* library = dlopen((std::string(ORMID_MVT_LIB_DIR) + "/libormid-mvt.so").c_str(), RTLD_NOW);
    if (library == nullptr) _exit(3);
    auto batch = reinterpret_cast<ClassicBatch>(dlsym(library, "dllranmvt"));
    double nrow = rows, dim = n, nu = 4, maxpts = 200, abseps = 0, releps = 0;
    double corr[3] = {0.3, 0.2, 0.1};
    batch(&nrow, &dim, &nu, lower.data(), upper.data(), codes.data(), corr, &maxpts, &abseps,
          &releps, error.data(), value.data(), status.data());
    FILE* out = fopen(result_path.c_str(), "wb");
    fwrite(value.data(), sizeof(double), rows, out);
    fwrite(error.data(), sizeof(double), rows, out);
    fclose(out);
    _exit(0);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  std::string bytes = ormid_test::read_file(result_path);
  ASSERT_EQ(bytes.size(), 2 * rows * sizeof(double));
  std::memcpy(value.data(), bytes.data(), rows * sizeof(double));
  std::memcpy(error.data(), bytes.data() + rows * sizeof(double), rows * sizeof(double));
  ormid_test::remove_folder(result_path.substr(0, result_path.rfind('/')));
  for (int i = 0; i < rows; ++i) {
    ASSERT_EQ(printed[i][1], value[i]) << "row " << i + 1;  // printed to round-trip
    ASSERT_EQ(printed[i][2], error[i]) << "row " << i + 1;
  }
}

}  // namespace
