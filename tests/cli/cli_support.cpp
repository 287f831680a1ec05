/*
 * Starts the program named by the build macro ORMID_CLI_PROGRAM, reads its CSV output back as
 * doubles, and clears up the folders tests leave behind.
 */
#include "cli_support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace ormid_test {

const std::string kOrmid = ORMID_CLI_PROGRAM;

ProgramRun ormid(const std::vector<std::string>& args, const std::string& input) {
  return run_program(kOrmid, args, input);
}

std::vector<std::vector<double>> csv_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::istringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, ',')) row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

void remove_folder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // unlink removes no directories, so a nested folder stays and makes the final rmdir fail
      // silently.
      if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

}  // namespace ormid_test
