// Where results go: standard output, or the file of --output, written to an
// unnamed temporary file in the same folder (or, where the file system has
// none, a hidden locked one) and put into place only once it is complete.
// An interrupted, failed or killed run leaves no partial file and an
// existing file untouched; a hidden file a killed run left on a file
// system without unnamed files is removed by the next run. Every write is
// checked.
#ifndef ORMID_CLI_OUTPUT_H
#define ORMID_CLI_OUTPUT_H

#include <string>

namespace ormid_cli {

// A write that failed. main() prints the message (none for a reader that
// went away, as in "| head -1") and exits with kWriteFailedStatus.
struct WriteFailed {
  std::string message;  // empty: end quietly
};

constexpr int kWriteFailedStatus = 1;

class Output {
 public:
  // `path` empty or "-": standard output. Otherwise the temporary file is
  // made at once, so that an unwritable folder is reported before any work;
  // an existing device or pipe (/dev/null) is written directly instead.
  explicit Output(const std::string& path);
  ~Output();  // unfinished: the temporary file is removed, nothing renamed
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void add(const std::string& text) { buffer_ += text; }
  void add(const char* text) { buffer_ += text; }
  void add(char c) { buffer_ += c; }
  void add_number(double x);       // as format_number
  void add_json_number(double x);  // as format_json_number
  // Text laid out as printf lays it out.
  void add_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A whole record (a line, a JSON element) has been added: the buffer may
  // go out now. Only whole records are written before finish().
  void record_done() {
    if (buffer_.size() >= kChunk) write_buffer();
  }
  // Writes the whole records added so far to standard output (a file of
  // --output still appears only when complete), before a refusal ends the
  // run.
  void write_done() {
    if (temporary_.empty()) write_buffer();
  }
  // Writes the rest, closes, and puts the file in place.
  void finish();

 private:
  static constexpr size_t kChunk = 1 << 16;
  void write_buffer();
  void name_unnamed_file();
  std::string target_;     // empty: standard output
  std::string folder_;     // of the target
  std::string base_;       // the target's file name
  std::string temporary_;  // the named file being written, if any
  bool unnamed_ = false;   // fd_ is an unnamed file (O_TMPFILE)
  int fd_ = 1;
  std::string buffer_;
};

// The --output option of every subcommand that prints results.
extern const char* const kOutputHelp;

}  // namespace ormid_cli

#endif
