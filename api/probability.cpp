// ormid_probability and the initializers of the argument structs.
#include <string.h>

#include "api/call_checks.h"
#include "api/context.h"
#include "api/problem_form.h"
#include "api/solve_row.h"
#include "common/export.h"

using namespace ormid::api;

extern "C" {

// Prepares the caller's argument structs and solves one problem from start to finish. Each
// initializer zeroes its struct and records its size, then sets any defaults that are not zero.
// The probability call checks its input, reduces it into the context's shared form and one row,
// and passes both to the solver.
ORMID_EXPORT void ormid_problem_init(ormid_problem* p) {
  if (!p) return;
  // Zero bytes leave dimension 0, which form_shared refuses until the caller sets it; df 0 means
  // normal, and null matrix pointers mean zero correlations.
  memset(p, 0, sizeof *p);
  p->struct_size = sizeof *p;
  p->method = ORMID_LATTICE;
}

ORMID_EXPORT void ormid_options_init(ormid_options* o) {
  if (!o) return;
  memset(o, 0, sizeof *o);
  o->struct_size = sizeof *o;
  o->maxpts = 1000000;
  o->abseps = 1e-4;
  o->releps = 0;
  o->threads = 0;
  o->progress_interval = 0.01;
  o->error_rule = ORMID_ERROR_RULE_HONEST;
}

ORMID_EXPORT void ormid_result_init(ormid_result* r) {
  if (!r) return;
  memset(r, 0, sizeof *r);
  r->struct_size = sizeof *r;
}

ORMID_EXPORT void ormid_batch_init(ormid_batch* b) {
  if (!b) return;
  memset(b, 0, sizeof *b);
  b->struct_size = sizeof *b;
}

ORMID_EXPORT void ormid_quantile_result_init(ormid_quantile_result* r) {
  if (!r) return;
  memset(r, 0, sizeof *r);
  r->struct_size = sizeof *r;
}

ORMID_EXPORT int ormid_method_max_dimension(int method) { return method_capacity(method); }

ORMID_EXPORT int ormid_probability(ormid_context* context, const ormid_problem* problem,
                                   const ormid_options* options, ormid_result* result) {
  if (!context || !result) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(result)) return ORMID_ERR_STRUCT_SIZE;
  // Written before the checks, so a call that fails them returns NaN and an invalid row instead of
  // stale numbers.
  result->value = __builtin_nan("");
  result->error = __builtin_nan("");
  result->status = ORMID_STATUS_INVALID_ROW;
  result->evaluations = 0;
  result->seed = context->seed;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code == ORMID_OK) code = form_shared(*problem, *context->form, context->work);
  RowForm row;
  // Needs the form filled by form_shared, since it reads n, sd and scaled; the guards keep the
  // first error code.
  if (code == ORMID_OK)
    code = form_row(*context->form, problem->lower, problem->upper, problem->infinity,
                    problem->mean, row);
  if (code != ORMID_OK) return code;
  // The sequential states are not reset here.
  const RowAnswer a = solve_row(*context->sequential, *context->form, row, call.tolerances);
  result->value = a.value;
  result->error = a.error;
  result->status = a.status;
  result->evaluations = a.evaluations;
  return a.code;
}

}  // extern "C"
