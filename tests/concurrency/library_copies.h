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

// Copies the library at `path` to a fresh file in the test's temporary
// folder, named after `tag`, and returns the new path.
inline std::string library_copy(const char* path, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("ormid-copies-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path target = folder / (tag + "-" + fs::path(path).filename().string());
  fs::copy_file(path, target, fs::copy_options::overwrite_existing);
  return target.string();
}

}  // namespace ormid_test

#endif
