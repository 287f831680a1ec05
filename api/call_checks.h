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

// The size of each struct's first version (a struct_size below it is
// refused); structs that grew name the field that came first after it.
template <class T>
constexpr size_t first_version_size() {
  return sizeof(T);
}
template <>
constexpr size_t first_version_size<ormid_options>() {
  return offsetof(ormid_options, error_rule);
}

template <class T>
bool large_enough(const T* s) {
  return s->struct_size >= first_version_size<T>();
}

// Whether a caller's struct of size struct_size holds the field that ends at
// `end` (offsetof + sizeof): older structs lack fields added later.
inline bool holds_field(size_t struct_size, size_t end) { return struct_size >= end; }

}  // namespace ormid::api

#endif
