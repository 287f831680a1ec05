// What every test of the ormid program needs: running it, and reading its
// CSV output back.
#ifndef ORMID_TESTS_CLI_CLI_SUPPORT_H
#define ORMID_TESTS_CLI_CLI_SUPPORT_H

#include <string>
#include <vector>

#include "run_program.h"

namespace ormid_test {

extern const std::string kOrmid;  // the program under test

ProgramRun ormid(const std::vector<std::string>& args, const std::string& input = "");

// CSV rows after the header, split into numbers.
std::vector<std::vector<double>> csv_rows(const std::string& text);

// Removes a test folder and the files in it.
void remove_folder(const std::string& folder);

}  // namespace ormid_test

#endif
