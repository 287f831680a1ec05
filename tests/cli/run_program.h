// Runs a program with arguments, optional standard input and environment
// changes, and collects its exit status and both output streams.
#ifndef ORMID_TESTS_CLI_RUN_PROGRAM_H
#define ORMID_TESTS_CLI_RUN_PROGRAM_H

#include <string>
#include <utility>
#include <vector>

namespace ormid_test {

struct ProgramRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

struct Environment {
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
};

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = std::string(),
                       const Environment& environment = Environment());

// As run_program, with standard input a terminal on which `input` is typed
// and then end-of-file (Ctrl-D).
ProgramRun run_program_on_terminal(const std::string& program,
                                   const std::vector<std::string>& args,
                                   const std::string& input);

// A fresh empty folder under the system's temporary folder.
std::string make_temp_folder();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

}  // namespace ormid_test

#endif
