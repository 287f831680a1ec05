/*
 * Turns a byte stream into rows of text fields, one line at a time. next() drives it: read_line()
 * fetches a raw line into line_, next() drops blank lines, '#' lines and a leading header, and
 * split() cuts the rest at the commas. split() stamps the row with line_number_, so it has to
 * follow the read_line() that fetched its line. Errors go through bad_input(), which must not
 * return: the code after each call assumes the check passed.
 */
#include "cli/rows.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli/bad_input.h"
#include "cli/numbers.h"

namespace ormid_cli {

namespace {

// The longest field a row may hold: a number with every digit it can
// carry, spaces and quotes around it, or a header's column name.
constexpr size_t kMaxFieldLength = 100;

// Bytes from 0x80 up pass, so UTF-8 text in a header is accepted.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

std::string byte_name(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", c);
  return text;
}

}  // namespace

// Each field is allowed one character more than its limit, for its comma: 3 fields give 3 * 101 =
// 303 characters.
RowReader::RowReader(const std::string& source, size_t max_fields, const std::string& command)
    : from_stdin_(source.empty() || source == "-"),
      name_(from_stdin_ ? std::string("standard input") : source),
      max_fields_(max_fields),
      max_length_(max_fields * (kMaxFieldLength + 1)) {
  file_ = from_stdin_ ? stdin : std::fopen(source.c_str(), "r");
  if (file_ == nullptr) bad_input("cannot read " + source + ": " + std::strerror(errno));
  struct stat status;
  if (fstat(fileno(file_), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      // The destructor does not run for an object whose constructor did not finish, so the file is
      // closed here.
      if (!from_stdin_) std::fclose(file_);
      file_ = nullptr;
      bad_input("cannot read " + name_ + ": it is a directory");
    }
    // Pipes and terminals have no meaningful length and keep size_ at 0.
    if (S_ISREG(status.st_mode)) size_ = static_cast<long long>(status.st_size);
  }
  if (from_stdin_ && isatty(STDIN_FILENO))
    std::fprintf(stderr,
                 "ormid %s: reading rows from standard input, one per line; end with Ctrl-D "
                 "(see ormid %s --help)\n",
                 command.c_str(), command.c_str());
}

RowReader::~RowReader() {
  if (file_ != nullptr && !from_stdin_) std::fclose(file_);
}

bool RowReader::read_line(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  // Reads without locking the stream for each character, so no other thread may use the stream
  // meanwhile.
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    ++bytes_read_;
    if (c == '\n') break;
    // Checked before storing, so a line without an end cannot grow the buffer past the limit.
    // line_number_ still counts finished lines only, hence the + 1 in the message.
    if (line.size() >= max_length_)
      bad_input("line " + std::to_string(line_number_ + 1) + ": longer than " +
                std::to_string(max_length_) + " characters, more than a row of " +
                std::to_string(max_fields_) + " fields can hold");
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(file_)) bad_input("cannot read " + name_ + ": " + std::strerror(errno));
  // `any` tells an empty line, which has read its newline, from the end of the input. A last line
  // without a newline is still returned.
  if (!any) return false;
  ++line_number_;
  if (line_number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void RowReader::split(const std::string& line, TextRow& row) const {
  row.line = line_number_;
  row.fields.clear();
  std::string where = row_place(row);
  size_t i = 0;
  while (true) {
    // Tested before each field, including the empty one after a trailing comma: "1,2," has three
    // fields.
    if (row.fields.size() == max_fields_)
      bad_input(where + "more than the " + std::to_string(max_fields_) + " fields a row can hold");
    std::string field;
    size_t start = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size())
          bad_input(where + "field " + std::to_string(row.fields.size() + 1) +
                    ": the quote is not closed");
        if (line[i] == '"') {
          // A doubled quote stands for one: "a""b" in quotes yields a"b.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i++]);
      }
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] != ',')
        bad_input(where + "field " + std::to_string(row.fields.size() + 1) +
                  ": text after the closing quote");
    } else {
      // Back to the field's start: an unquoted field keeps its surrounding blanks.
      i = start;
      while (i < line.size() && line[i] != ',') field.push_back(line[i++]);
      // Semicolons and tabs separate fields in other dialects of CSV; read
      // as one field they would turn a data row into a header or a number
      // into nonsense, so they are refused outright.
      size_t last = field.find_last_not_of(" \t");
      // A semicolon is refused anywhere, a tab only between other characters: "1", tab, "2" fails,
      // while a tab after the last character is padding. A blank field finds no separator.
      size_t separator = field.find_first_of(";\t", field.find_first_not_of(" \t"));
      if (separator != std::string::npos && (field[separator] == ';' || separator < last))
        bad_input(where + "fields separated by " +
                  (field[separator] == ';' ? std::string("semicolons") : std::string("tabs")) +
                  "; this program reads comma-separated fields with a decimal point "
                  "(e.g. -1.5,inf,0.25)");
    }
    for (char c : field)
      if (is_control(static_cast<unsigned char>(c)))
        bad_input(where + "field " + std::to_string(row.fields.size() + 1) +
                  " holds a control character (byte " + byte_name(static_cast<unsigned char>(c)) +
                  ")");
    row.fields.push_back(std::move(field));
    // After a comma the loop runs again even at the end of the line, which adds the empty last
    // field.
    if (i >= line.size()) return;
    ++i;  // the comma
  }
}

bool RowReader::next(TextRow& row) {
  while (read_line(line_)) {
    size_t first = line_.find_first_not_of(" \t");
    if (first == std::string::npos || line_[first] == '#') continue;
    split(line_, row);
    bool header = false;
    // Only the first row that is neither blank nor a comment can be a header. Names such as
    // "lower,upper" are skipped, but "x,1" is data because one field is a number, and a row
    // without letters is data too.
    if (header_possible_) {
      header_possible_ = false;
      // Column names: no field is a number, and there is a name at all.
      for (const std::string& field : row.fields)
        for (char c : field)
          if (std::isalpha(static_cast<unsigned char>(c))) header = true;
      for (const std::string& field : row.fields)
        if (is_number(field)) header = false;
    }
    if (!header) return true;
  }
  return false;
}

std::string row_place(const TextRow& row) { return "line " + std::to_string(row.line) + ": "; }

}  // namespace ormid_cli
