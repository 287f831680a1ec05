// Rows of comma-separated numbers from a file or standard input.
#ifndef ORMID_CLI_ROWS_H
#define ORMID_CLI_ROWS_H

#include <string>
#include <vector>

namespace ormid_cli {

struct TextRow {
  int line;                         // line number in the input, from 1
  std::vector<std::string> fields;  // the comma-separated fields
};

// The rows of `source` ("-" or empty: standard input). Blank lines and
// lines starting with '#' are skipped. An unreadable file is bad input.
std::vector<TextRow> read_rows(const std::string& source);

// "line 3: " for messages about a row.
std::string row_place(const TextRow& row);

}  // namespace ormid_cli

#endif
