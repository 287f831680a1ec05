/*
 * Buffers result text and writes it to standard output, straight to a special file, or to a
 * temporary file that finish() renames over the target. Which of the three applies is held in fd_
 * and temporary_: a non-empty temporary_ means there is a file still to be renamed or removed. The
 * same path is mirrored in file-level globals so that a signal handler can remove it. Without a
 * call to finish(), text left in the buffer is dropped.
 */
#include "cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

#include "cli/bad_input.h"
#include "cli/numbers.h"

namespace ormid_cli {

namespace {

// The temporary file of the run, for the signal handler to remove. One
// output per run; the path is copied here so the handler reads no object
// that may be changing.
char g_temporary[4096];
volatile std::sig_atomic_t g_have_temporary = 0;
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restoring the default action and raising the signal again lets the parent process see a death by
// that signal, not a normal exit.
extern "C" void remove_temporary_and_die(int signal_number) {
  if (g_have_temporary) unlink(g_temporary);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void guard_temporary(const std::string& path) {
  if (path.size() >= sizeof g_temporary) bad_input("--output: the path is too long");
  // The flag is set after the copy, and the handlers are installed last, so the handler cannot act
  // on a half-copied path.
  std::memcpy(g_temporary, path.c_str(), path.size() + 1);
  g_have_temporary = 1;
  for (int signal_number : kCleanedSignals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_temporary_and_die;
    sigemptyset(&action.sa_mask);
    struct sigaction previous;
    sigaction(signal_number, nullptr, &previous);
    // A signal the caller chose to ignore stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}

// The handlers stay installed; with the flag at 0 they just end the process.
void release_temporary() { g_have_temporary = 0; }

// "out.txt" gives ".", "/out.txt" gives "/", and "a/b.txt" gives "a".
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file of this program gets, or those of the file
// that is replaced.
mode_t mode_for(const std::string& path) {
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

[[noreturn]] void write_failed(const std::string& where, int error) {
  // A reader that has gone away (with SIGPIPE ignored) ends the run quietly.
  if (error == EPIPE) throw WriteFailed{std::string()};
  throw WriteFailed{"cannot write " + where + ": " + std::strerror(error)};
}

}  // namespace

Output::Output(const std::string& given) {
  if (given.empty() || given == "-") return;
  // Special files (/dev/null, /dev/stdout, /proc/self/fd/N, a FIFO) are
  // written as they stand: they cannot be replaced, and must not be.
  bool special = given.compare(0, 5, "/dev/") == 0 || given.compare(0, 6, "/proc/") == 0;
  std::string path = given;
  struct stat existing;
  if (!special && lstat(given.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
    // The file a link points to is replaced, not the link.
    char resolved[PATH_MAX];
    // A link whose target does not exist fails here, so it is refused.
    if (realpath(given.c_str(), resolved) == nullptr)
      bad_input("--output: cannot follow the link " + given + ": " + std::strerror(errno));
    path = resolved;
  }
  bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) bad_input("--output: " + given + " is a directory");
  if (special || (exists && !S_ISREG(existing.st_mode))) {
    // Without O_TRUNC, a regular file behind /dev/stdout keeps its content and new text goes to
    // its end.
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd_ < 0) bad_input("--output: cannot write " + given + ": " + std::strerror(errno));
    target_ = given;
    return;
  }
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file shares the target's folder because rename cannot cross file systems:
  // "out/r.csv" gives "out/.r.csv.XXXXXX".
  std::string pattern = folder_of(path) + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) bad_input("--output: cannot write in " + folder_of(path) + ": " + std::strerror(errno));
  target_ = path;
  temporary_ = name.data();
  fd_ = fd;
  guard_temporary(temporary_);
  // mkstemp creates the file readable and writable by its owner alone, so the wanted mode is set
  // here. A constructor that throws gets no destructor call, so the failure branch cleans up
  // itself, saving errno before other calls can change it.
  if (fchmod(fd_, mode_for(path)) != 0) {
    int error = errno;
    close(fd_);
    unlink(temporary_.c_str());
    release_temporary();
    temporary_.clear();
    write_failed(target_, error);
  }
}

Output::~Output() {
  if (temporary_.empty()) {
    // Descriptors 0 to 2 are left open, as is the -1 that finish() leaves behind.
    if (fd_ > 2) close(fd_);
    return;
  }
  close(fd_);
  unlink(temporary_.c_str());
  release_temporary();
}

void Output::add_number(double x) {
  char text[kNumberChars];
  buffer_.append(text, format_number(x, text));
}

void Output::add_json_number(double x) {
  if (!std::isfinite(x)) {
    buffer_ += "null";
    return;
  }
  add_number(x);
}

void Output::add_format(const char* format, ...) {
  va_list arguments, again;
  va_start(arguments, format);
  // The first vsnprintf measures and uses up its argument list, so the second needs a copy.
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    size_t start = buffer_.size();
    // The extra byte holds the terminating null that vsnprintf writes; the second resize cuts it
    // off.
    buffer_.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(&buffer_[start], static_cast<size_t>(length) + 1, format, again);
    buffer_.resize(start + static_cast<size_t>(length));
  }
  va_end(again);
}

void Output::write_buffer() {
  const char* data = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    ssize_t written = write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      write_failed(target_.empty() ? "standard output" : target_, errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  buffer_.clear();
}

void Output::finish() {
  write_buffer();
  if (temporary_.empty()) {
    if (fd_ != 1 && close(fd_) != 0) write_failed(target_, errno);
    fd_ = 1;
    return;
  }
  int fd = fd_;
  // Cleared before close so that the destructor cannot close the same number again if an error is
  // thrown.
  fd_ = -1;
  // close can report a delayed write error, so it is checked before the target is replaced.
  if (close(fd) != 0) write_failed(target_, errno);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) write_failed(target_, errno);
  // Emptied only after the rename has succeeded; until then a failure leaves the destructor to
  // remove the temporary file.
  temporary_.clear();
  release_temporary();
}

const char* const kOutputHelp =
    "  --output FILE       write the results to FILE, put in place only when\n"
    "                      complete (default: standard output)\n";

}  // namespace ormid_cli
