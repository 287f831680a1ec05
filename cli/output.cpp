#include "cli/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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

// The hidden names of temporary files beside FILE: ".FILE." and six
// letters or digits, as mkstemp makes them.
bool temporary_name_of(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

// A writer holds an exclusive lock on its temporary file for as long as it
// lives (the kernel drops it when the process dies, however it dies). A
// temporary file of ours that nobody holds, and that has not changed for a
// while (so it is not one another run has only just made and not locked
// yet), was left by a run that was killed: it is removed.
constexpr time_t kStaleSeconds = 10;

void remove_stale_temporaries(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!temporary_name_of(name, base)) continue;
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        now - status.st_mtime >= kStaleSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the same file under that name: then it is the stale one.
      struct stat named;
      if (lstat(path.c_str(), &named) == 0 && named.st_ino == status.st_ino &&
          named.st_dev == status.st_dev)
        unlink(path.c_str());
    }
    close(fd);
  }
  closedir(dir);
}

// A fresh hidden name beside the target for a file being put in place.
std::string random_temporary_name(const std::string& folder, const std::string& base) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  static unsigned long long state = 0;
  state = state * 6364136223846793005ull + 1442695040888963407ull +
          static_cast<unsigned long long>(t.tv_nsec) + (static_cast<unsigned long long>(getpid()) << 32);
  std::string name = folder + "/." + base + ".";
  unsigned long long x = state;
  for (int i = 0; i < 6; ++i) {
    name += kLetters[(x >> 33) % 62];
    x = x * 6364136223846793005ull + 1;
  }
  return name;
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
    if (realpath(given.c_str(), resolved) == nullptr)
      bad_input("--output: cannot follow the link " + given + ": " + std::strerror(errno));
    path = resolved;
  }
  bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) bad_input("--output: " + given + " is a directory");
  if (special || (exists && !S_ISREG(existing.st_mode))) {
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd_ < 0) bad_input("--output: cannot write " + given + ": " + std::strerror(errno));
    target_ = given;
    return;
  }
  size_t slash = path.rfind('/');
  base_ = slash == std::string::npos ? path : path.substr(slash + 1);
  folder_ = folder_of(path);
  target_ = path;
  remove_stale_temporaries(folder_, base_);
  // An unnamed file in the folder: nothing to leave behind whatever ends
  // the run, even SIGKILL; it gets a name only when it is complete.
  int fd = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    // File systems without unnamed files: a hidden named one, locked for
    // as long as this run lives (see remove_stale_temporaries), removed on
    // the signals that end a run and by a later run after a SIGKILL.
    std::string pattern = folder_ + "/." + base_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) bad_input("--output: cannot write in " + folder_ + ": " + std::strerror(errno));
    temporary_ = name.data();
    guard_temporary(temporary_);
  }
  fd_ = fd;
  flock(fd_, LOCK_EX | LOCK_NB);
  if (fchmod(fd_, mode_for(path)) != 0) {
    int error = errno;
    close(fd_);
    if (!unnamed_) {
      unlink(temporary_.c_str());
      release_temporary();
      temporary_.clear();
    }
    unnamed_ = false;
    write_failed(target_, error);
  }
}

Output::~Output() {
  if (temporary_.empty()) {
    if (fd_ > 2) close(fd_);  // an unnamed file simply goes away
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
  if (unnamed_) {
    name_unnamed_file();
  } else if (temporary_.empty()) {
    if (fd_ != 1 && close(fd_) != 0) write_failed(target_, errno);
    fd_ = 1;
    return;
  }
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) write_failed(target_, errno);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) write_failed(target_, errno);
  temporary_.clear();
  release_temporary();
}

// Links the complete unnamed file under a fresh hidden name (renamed over
// the target next, since a link cannot replace an existing file). The
// name exists only between the link and the rename, with the file still
// locked by this run.
void Output::name_unnamed_file() {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = random_temporary_name(folder_, base_);
    guard_temporary(name);
    int linked = linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      temporary_ = name;
      unnamed_ = false;
      return;
    }
    release_temporary();
    if (errno != EEXIST) write_failed(target_, errno);
  }
  write_failed(target_, EEXIST);
}

const char* const kOutputHelp =
    "  --output FILE       write the results to FILE, put in place only when\n"
    "                      complete (default: standard output)\n";

}  // namespace ormid_cli
