// A built library loaded by file name, as a host application loads it.
#ifndef ORMID_TESTS_HOST_LIBRARY_H
#define ORMID_TESTS_HOST_LIBRARY_H

#include <dlfcn.h>

#include <string>

namespace ormid_test {

inline const char* const kMvtPath = ORMID_LIB_MVT;
inline const char* const kMvt1Path = ORMID_LIB_MVT1;
inline const char* const kMvt2Path = ORMID_LIB_MVT2;
inline const char* const kQuadPath = ORMID_LIB_QUAD;
inline const char* const kSobolPath = ORMID_LIB_SOBOL;

class HostLibrary {
 public:
  explicit HostLibrary(const std::string& path, int flags = RTLD_NOW | RTLD_LOCAL)
      : handle_(dlopen(path.c_str(), flags)) {}
  ~HostLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  HostLibrary(const HostLibrary&) = delete;
  HostLibrary& operator=(const HostLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  void* symbol(const char* name) const {
    return handle_ == nullptr ? nullptr : dlsym(handle_, name);
  }
  // The export `name` as a function of type Fn (nullptr when missing).
  template <class Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* handle_;
};

}  // namespace ormid_test

#endif
