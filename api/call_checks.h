// Checks every entry point applies to its argument structs: their sizes
// and the options' ranges.
#ifndef ORMID_API_CALL_CHECKS_H
#define ORMID_API_CALL_CHECKS_H

#include <stddef.h>

#include "api/solve_row.h"
#include "ormid/ormid.h"

namespace ormid::api {

constexpr int kMaxThreads = 1024;

struct CallOptions {
  Tolerances tolerances;
  int threads;
  ormid_progress_callback progress;
  void* progress_user;
  double progress_interval;
};

// options null: the defaults of ormid_options_init.
int read_options(const ormid_options* options, CallOptions& out);

// The problem struct is present and at least as large as the first version's.
int check_problem(const ormid_problem* problem);

// The size every struct of the first version has (a struct_size below it is
// refused); structs that grew since name their first version's end here.
template <class T>
constexpr size_t first_version_size() {
  return sizeof(T);
}
template <>
constexpr size_t first_version_size<ormid_result>() {
  return offsetof(ormid_result, method);
}

template <class T>
bool large_enough(const T* s) {
  return s->struct_size >= first_version_size<T>();
}

// Whether the caller's struct reaches past `field_end` bytes (fields added
// after the first version are written only then).
template <class T>
bool holds(const T* s, size_t field_end) {
  return s->struct_size >= field_end;
}

}  // namespace ormid::api

#endif
