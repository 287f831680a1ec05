// Checks every entry point applies to its argument structs: their sizes
// and the options' ranges.
#ifndef ORMID_API_CALL_CHECKS_H
#define ORMID_API_CALL_CHECKS_H

#include "api/problem_form.h"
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

// The budget against the shared form: the subregion method needs at least
// one application of its rule in the full problem's integration dimension
// (n - 1), else ORMID_ERR_BUDGET. Rows with variables unbounded on both
// sides would need less, but the budget is a shared input and is checked
// once, before anything is integrated or written.
int check_budget(const SharedForm& form, const Tolerances& t);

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
template <>
constexpr size_t first_version_size<ormid_batch>() {
  return offsetof(ormid_batch, matrices);
}
template <>
constexpr size_t first_version_size<ormid_result>() {
  return offsetof(ormid_result, method);
}

template <class T>
bool large_enough(const T* s) {
  return s->struct_size >= first_version_size<T>();
}

// Whether the caller's struct reaches past `field_end` bytes (offsetof +
// sizeof of a field): older structs lack the fields added after them, which
// are then neither read nor written.
template <class T>
bool holds(const T* s, size_t field_end) {
  return s->struct_size >= field_end;
}

}  // namespace ormid::api

#endif
