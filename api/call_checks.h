// Checks every entry point applies to its argument structs: their sizes
// and the options' ranges.
#ifndef ORMID_API_CALL_CHECKS_H
#define ORMID_API_CALL_CHECKS_H

#include "api/problem_form.h"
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

// The size every struct of the first version has (a struct_size below it is refused).
template <class T>
bool large_enough(const T* s) {
  return s->struct_size >= sizeof(T);
}

}  // namespace ormid::api

#endif
