// Finding and loading the five libraries by file name, as any host does.
//
// Search order for each library file (the first folder holding the file
// wins):
//   1. the program's own location: the library folder of the installation
//      it belongs to (bin/../lib), or, for the program inside a build tree,
//      the build's library folders;
//   2. the folder given with --lib-dir;
//   3. the folders in the environment variable ORMID_LIB_DIR (separated by
//      colons).
// A library found nowhere, or one that cannot be loaded, is bad input.
#ifndef ORMID_CLI_LIBRARIES_H
#define ORMID_CLI_LIBRARIES_H

#include <string>
#include <vector>

namespace ormid_cli {

constexpr const char* kMvtFile = "libormid-mvt.so";
constexpr const char* kMvt1File = "libormid-mvt1.so";
constexpr const char* kMvt2File = "libormid-mvt2.so";
constexpr const char* kQuadFile = "libormid-quad.so";
constexpr const char* kSobolFile = "libormid-sobol.so";

// Records the folder of --lib-dir (empty: none).
void set_lib_dir_option(const std::string& folder);

// The folders searched, in order.
std::vector<std::string> library_search_path();

class Library {
 public:
  Library(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // The export `name`; its absence is bad input.
  void* symbol(const char* name) const;
  template <class Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* handle_;
  std::string path_;
};

// The library of that file name, loaded on first use and kept for the run.
const Library& load_library(const std::string& file);

}  // namespace ormid_cli

#endif
