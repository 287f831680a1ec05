// Rows of comma-separated fields from a file or standard input, read one at
// a time so that memory does not grow with the input.
//
// Accepted: a UTF-8 byte-order mark at the start; blank lines and lines
// starting with '#' (skipped); a first row none of whose fields is a number
// (a header, skipped); fields in double quotes ("" inside is one quote);
// CR LF line ends. Refused as bad input with the line number: a control
// character in a line, a line longer or with more fields than a row of the
// command can hold, an unclosed quote, fields separated by semicolons or
// tabs (outside quotes).
#ifndef ORMID_CLI_ROWS_H
#define ORMID_CLI_ROWS_H

#include <cstdio>
#include <string>
#include <vector>

namespace ormid_cli {

struct TextRow {
  long long line = 0;               // line number in the input, from 1
  std::vector<std::string> fields;  // the comma-separated fields
};

class RowReader {
 public:
  // `source` "-" or empty: standard input, with a note on standard error
  // when that is a terminal (`command` names the subcommand there). Rows of
  // more than `max_fields` fields are refused.
  RowReader(const std::string& source, size_t max_fields, const std::string& command);
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // The next row; false at the end of the input.
  bool next(TextRow& row);
  // Bytes read so far and the input's size (0 when unknown: not a file).
  long long bytes_read() const { return bytes_read_; }
  long long size() const { return size_; }

 private:
  bool read_line(std::string& line);
  void split(const std::string& line, TextRow& row) const;
  std::FILE* file_ = nullptr;
  bool from_stdin_ = false;
  std::string name_;
  size_t max_fields_;
  size_t max_length_;
  long long line_number_ = 0;
  long long bytes_read_ = 0;
  long long size_ = 0;
  bool header_possible_ = true;
  std::string line_;
};

// "line 3: " for messages about a row.
std::string row_place(const TextRow& row);

}  // namespace ormid_cli

#endif
