/*
 * Turns a library file name into a loaded library and its exports into addresses. The folders are
 * worked out from the program's location, the recorded option and the environment, and the first
 * one with a readable copy decides. Loaded libraries stay in a table for the rest of the run, so a
 * folder recorded later does not affect a library already loaded. Failures end in bad_input.
 */
#include "cli/libraries.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "cli/bad_input.h"

#ifndef ORMID_CLI_BUILD_DIR
#define ORMID_CLI_BUILD_DIR ""
#define ORMID_CLI_BUILD_LIB_DIRS ""
#endif
#ifndef ORMID_CLI_INSTALLED_LIB_DIR
#define ORMID_CLI_INSTALLED_LIB_DIR "../lib"
#endif

namespace ormid_cli {

namespace {

std::string& lib_dir_option() {
  static std::string folder;
  return folder;
}

// Drops empty entries: "a::b:" gives a and b.
std::vector<std::string> split_folders(const std::string& list) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    if (colon > start) folders.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return folders;
}

std::string executable_folder() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  // readlink does not terminate the buffer, so the length it returned must be used.
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool is_readable_file(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace

void set_lib_dir_option(const std::string& folder) { lib_dir_option() = folder; }

std::vector<std::string> library_search_path() {
  std::vector<std::string> folders;
  std::string own = executable_folder();
  if (!own.empty()) {
    // /proc/self/exe has its links resolved; resolve the build folder alike.
    char build[PATH_MAX];
    bool in_build_tree = realpath(ORMID_CLI_BUILD_DIR, build) != nullptr && own == build;
    if (in_build_tree) {
      for (const std::string& folder : split_folders(ORMID_CLI_BUILD_LIB_DIRS))
        folders.push_back(folder);
    } else {
      // A program in /usr/bin with the default setting looks in /usr/bin/../lib.
      folders.push_back(own + "/" + ORMID_CLI_INSTALLED_LIB_DIR);
    }
  }
  if (!lib_dir_option().empty()) folders.push_back(lib_dir_option());
  if (const char* env = std::getenv("ORMID_LIB_DIR")) {
    for (const std::string& folder : split_folders(env)) folders.push_back(folder);
  }
  return folders;
}

void* Library::symbol(const char* name) const {
  void* address = dlsym(handle_, name);
  if (address == nullptr) bad_input(path_ + " has no export " + name);
  return address;
}

const Library& load_library(const std::string& file) {
  // Held through pointers, so a reference handed out earlier stays valid as the table grows.
  static std::map<std::string, std::unique_ptr<Library>> loaded;
  auto found = loaded.find(file);
  if (found != loaded.end()) return *found->second;
  std::vector<std::string> folders = library_search_path();
  for (const std::string& folder : folders) {
    std::string path = folder + "/" + file;
    if (!is_readable_file(path)) continue;
    // RTLD_LOCAL keeps equal export names apart; dllmvbvt, for one, is looked up in more than one
    // library.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // A readable file that fails to load ends the search instead of passing on to the next
      // folder. dlerror clears its message when called, so it is called once.
      const char* why = dlerror();
      bad_input("cannot load " + path + ": " + (why != nullptr ? why : "unknown reason"));
    }
    auto& slot = loaded[file];
    slot = std::make_unique<Library>(handle, path);
    return *slot;
  }
  std::string searched;
  for (const std::string& folder : folders) searched += (searched.empty() ? "" : ", ") + folder;
  bad_input("cannot find " + file + " (searched " + (searched.empty() ? "nothing" : searched) +
            "; use --lib-dir or ORMID_LIB_DIR)");
}

}  // namespace ormid_cli
