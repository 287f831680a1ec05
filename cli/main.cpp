// ormid: a command-line host of the ormid libraries. It loads them by file
// name and calls their exports by symbol name, as any host does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/libraries.h"
#include "cli/numbers.h"
#include "cli/output.h"

namespace {

void print_help() {
  std::printf(
      "usage: ormid [--lib-dir DIR] COMMAND [options]\n"
      "Commands (each has --help):\n"
      "  mvn       multivariate normal rectangle probability\n"
      "  mvt       multivariate Student t rectangle probability\n"
      "  batch     many multivariate rows from a CSV file or standard input\n"
      "  bvn       bivariate normal or t rectangle probabilities\n"
      "  rule      Gauss rule nodes and weights (jacobi, laguerre, hermite, radau, lobatto)\n"
      "  sobol     Sobol sequence points\n"
      "  quantile  equicoordinate quantile (critical value) of a normal or t vector\n"
      "  demo      a short tour with values to check by eye\n"
      "Libraries are looked up, file by file, in the program's own library folder\n"
      "(../lib next to an installed ormid, the library folders of a build tree),\n"
      "then in the folder of --lib-dir, then in the folders of ORMID_LIB_DIR\n"
      "(colon-separated); libormid.so (--mean, --cov, --seed, --threads, quantile)\n"
      "likewise.\n"
      "Subcommands that print results take --output FILE: FILE appears only\n"
      "when complete.\n"
      "  --version           print the version\n"
      "  --help              this text\n"
      "Exit status: 0 complete results written; 1 the output could not be written\n"
      "(full disk, closed pipe); 2 bad input or a missing library. Any status\n"
      "but 0 (a signal too) means the results are incomplete.\n");
}

// Puts out what stdio holds (help texts, --version) and closes standard
// output, so that a full disk or a closed pipe is noticed.
int close_standard_output(int status) {
  // ferror also catches a write that failed earlier, which a successful flush at the end would not
  // reveal.
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  // Saved now, because fclose may change errno.
  int error = errno;
  // fclose stands first in the condition so that it runs in any case; its error counts only if
  // there was none before, which keeps the first cause for the message.
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (!failed) return status;
  // A closed pipe means the reader has stopped listening, so nothing is printed, but the status
  // still tells of the failure.
  if (error != EPIPE) std::fprintf(stderr, "ormid: cannot write standard output: %s\n", std::strerror(error));
  return ormid_cli::kWriteFailedStatus;
}

// Turns every outcome, exceptions included, into an exit status. The subcommand's own objects are
// gone by the time it returns.
int run(int argc, char** argv) {
  using namespace ormid_cli;
  try {
    // --lib-dir may stand anywhere on the line; every other word goes to
    // the subcommand.
    Words words;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--lib-dir") == 0) {
        if (i + 1 >= argc) bad_input("option --lib-dir needs a value");
        // Takes the next word as the value, whatever it looks like, and skips it. If the option is
        // repeated, the last folder counts.
        set_lib_dir_option(argv[++i]);
      } else if (std::strncmp(argv[i], "--lib-dir=", 10) == 0) {
        // 10 is the length of "--lib-dir=", so the rest of the word is the folder.
        set_lib_dir_option(argv[i] + 10);
      } else {
        words.push_back(argv[i]);
      }
    }
    if (words.empty()) bad_input("no command given (see ormid --help)");
    std::string command = words.front();
    // The subcommand sees only the words after its name.
    words.erase(words.begin());
    if (command == "--help" || command == "-h" || command == "help") {
      print_help();
      return 0;
    }
    if (command == "--version") {
      std::printf("ormid %s\n", ORMID_CLI_VERSION);
      return 0;
    }
    if (command == "mvn") return run_mvn(words);
    if (command == "mvt") return run_mvt(words);
    if (command == "batch") return run_batch_command(words);
    if (command == "bvn") return run_bvn(words);
    if (command == "rule") return run_rule(words);
    if (command == "sobol") return run_sobol(words);
    if (command == "demo") return run_demo(words);
    if (command == "quantile") return run_quantile(words);
    bad_input("unknown command '" + echoed(command) + "' (see ormid --help)");
  } catch (const WriteFailed& error) {
    // An empty message means a silent failure: only the status reports it.
    if (!error.message.empty()) std::fprintf(stderr, "ormid: %s\n", error.message.c_str());
    return kWriteFailedStatus;
  } catch (const BadInput& error) {
    // Flushed first, so that text already printed comes before the message when both streams go to
    // the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "ormid: %s\n", error.message.c_str());
    return kBadInputStatus;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "ormid: %s\n", error.what());
    return kBadInputStatus;
  }
}

}  // namespace

// run() finishes before standard output is closed, and a failure to write there replaces whatever
// status it returned, even a 2.
int main(int argc, char** argv) { return close_standard_output(run(argc, argv)); }
