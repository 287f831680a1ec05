// Input the program cannot use: the command line, a data row, or a library
// that cannot be found. main() prints the message on one line and exits 2.
#ifndef ORMID_CLI_BAD_INPUT_H
#define ORMID_CLI_BAD_INPUT_H

#include <string>

namespace ormid_cli {

struct BadInput {
  std::string message;
};

[[noreturn]] inline void bad_input(std::string message) { throw BadInput{std::move(message)}; }

// Exit status of every refusal.
constexpr int kBadInputStatus = 2;

}  // namespace ormid_cli

#endif
