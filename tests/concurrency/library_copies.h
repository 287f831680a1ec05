// Private copies of the built libraries. A copy loaded from its own file is
// a library of its own in the process, with its state at its load-time
// values, so a test can replay a run sequentially on one copy and compare it
// with the same calls made on another.
#ifndef ORMID_TESTS_CONCURRENCY_LIBRARY_COPIES_H
#define ORMID_TESTS_CONCURRENCY_LIBRARY_COPIES_H

#include <unistd.h>

#include <filesystem>
#include <string>

namespace ormid_test {

// The process's folder of copies, removed when the program ends (a loaded
// copy stays mapped without its file).
struct CopyFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("ormid-copies-" + std::to_string(getpid()));
  ~CopyFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Copies the library at `path` to a fresh file in the process's folder of
// copies, named after `tag`, and returns the new path.
inline std::string library_copy(const char* path, const std::string& tag) {
  namespace fs = std::filesystem;
  static const CopyFolder copies;
  const fs::path& folder = copies.path;
  fs::create_directories(folder);
  const fs::path target = folder / (tag + "-" + fs::path(path).filename().string());
  fs::copy_file(path, target, fs::copy_options::overwrite_existing);
  return target.string();
}

}  // namespace ormid_test

#endif
