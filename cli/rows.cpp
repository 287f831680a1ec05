#include "cli/rows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/bad_input.h"
#include "cli/numbers.h"

namespace ormid_cli {

std::vector<TextRow> read_rows(const std::string& source) {
  bool from_stdin = source.empty() || source == "-";
  std::FILE* file = from_stdin ? stdin : std::fopen(source.c_str(), "r");
  if (file == nullptr) bad_input("cannot read " + source + ": " + std::strerror(errno));
  std::vector<TextRow> rows;
  std::string line;
  int number = 0;
  int c;
  bool more = true;
  while (more) {
    line.clear();
    while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    more = c != EOF;
    ++number;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    rows.push_back(TextRow{number, split_fields(line)});
  }
  bool failed = std::ferror(file) != 0;
  if (!from_stdin) std::fclose(file);
  if (failed) bad_input("cannot read " + (from_stdin ? std::string("standard input") : source));
  return rows;
}

std::string row_place(const TextRow& row) { return "line " + std::to_string(row.line) + ": "; }

}  // namespace ormid_cli
