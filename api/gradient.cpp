// ormid_log_probability_gradient: one problem's gradient of log P on the
// context's continuing states.
#include <string.h>

#include "api/call_checks.h"
#include "api/caller_progress.h"
#include "api/context.h"
#include "api/gradient_row.h"
#include "api/problem_form.h"
#include "common/export.h"

using namespace ormid::api;

namespace {

void write_result(ormid_log_result* result, const GradientAnswer& a, uint64_t seed, int method) {
  if (!result) return;
  result->log_value = a.log_value;
  result->log_error = a.log_error;
  result->status = a.status;
  result->evaluations = a.evaluations;
  result->seed = seed;
  // An answer without a method of its own (-1) reports the requested one, with the automatic
  // choice reported as lattice.
  result->method = a.method >= 0 ? a.method : (method == ORMID_AUTO ? ORMID_LATTICE : method);
}

// Both entry points come here. The first error found is kept in code and turns every later step
// into a no-op, so the order of the checks decides which error the caller sees.
int gradient_call(ormid_context* context, const ormid_problem* problem,
                  const ormid_options* options, ormid_log_result* result,
                  const GradientOutputs& out) {
  if (!context) return ORMID_ERR_NULL_ARGUMENT;
  // Must come before any write_result, which writes fields up to the structure's full size.
  if (result && !large_enough(result)) return ORMID_ERR_STRUCT_SIZE;
  const double nan = __builtin_nan("");
  GradientAnswer failed{nan, nan, ORMID_STATUS_INVALID_ROW, 0, ORMID_OK};
  const ContextUse use(context);
  if (!use.taken()) {
    // Another call runs on the context: its seed is not ours to read.
    write_result(result, failed, 0, ORMID_LATTICE);
    // Set after the write, because write_result replaces a negative method by the requested one.
    if (result) result->method = -1;
    return ORMID_ERR_BUSY;
  }
  int code = check_problem(problem);
  const int method = code == ORMID_OK ? problem->method : ORMID_LATTICE;
  // Written ahead of the remaining checks, so that each early return below leaves NaN and an
  // invalid status in the result, not values of an earlier call.
  write_result(result, failed, context->seed, method);
  // The dimension is tested here because it sizes the writes into the caller's arrays: -3 would
  // still give n * n = 9 covariance entries.
  if (code == ORMID_OK && problem->dimension >= 1 && problem->dimension <= kMaxDimension)
    gradient_not_computed(problem->dimension, out);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code == ORMID_OK) code = form_shared(*problem, *context->form, context->work);
  if (code == ORMID_OK && problem->noncentrality) code = ORMID_ERR_NONCENTRALITY;
  // The densities of the identities are those of whole degrees of freedom.
  if (code == ORMID_OK && (context->form->nu < 0 || context->form->real_df > 0))
    code = ORMID_ERR_DEGREES_OF_FREEDOM;
  RowForm row;
  if (code == ORMID_OK)
    code = form_row(*context->form, problem->lower, problem->upper, problem->infinity,
                    problem->mean, row);
  // Allocated by the first gradient call that gets this far and kept in the context for later
  // ones; the hold on the context keeps two calls from creating it at once.
  if (code == ORMID_OK && !context->gradient_sequential) {
    context->gradient_sequential = create_gradient_work();
    if (!context->gradient_sequential) code = ORMID_ERR_NO_MEMORY;
  }
  if (code != ORMID_OK) return code;
  // Reports from inside the probabilities (0 of 1 while they run, 1 of 1
  // at the end) and stops when the callback asks.
  CallerProgress progress(call, 1);
  const GradientAnswer a =
      gradient_row(*context->sequential, *context->form, row, call.tolerances,
                   *context->gradient_sequential, out, progress.cancel());
  // The result keeps the failed answer written above, and gradient_row has already filled the
  // outputs with NaN.
  if (a.status == ORMID_STATUS_NOT_COMPUTED) return ORMID_ERR_CANCELLED;
  write_result(result, a, context->seed, method);
  // Comes after the result is written, and also when the row ended in an error code.
  if (call.progress) call.progress(call.progress_user, 1, 1);
  return a.code;
}

}  // namespace

extern "C" {

// Zeroing makes every array pointer null, so call this before setting any field; struct_size is
// what the batch call checks first.
ORMID_EXPORT void ormid_gradient_batch_init(ormid_gradient_batch* b) {
  if (!b) return;
  memset(b, 0, sizeof *b);
  b->struct_size = sizeof *b;
}

ORMID_EXPORT int ormid_log_probability_gradient(ormid_context* context,
                                                const ormid_problem* problem,
                                                const ormid_options* options,
                                                ormid_log_result* result, double* d_lower,
                                                double* d_upper, double* d_mean, double* d_cov) {
  // Null error arrays are skipped when outputs are written; the computation is the same as with
  // errors.
  return gradient_call(context, problem, options, result,
                       GradientOutputs{d_lower, d_upper, d_mean, d_cov, nullptr, nullptr,
                                       nullptr, nullptr});
}

ORMID_EXPORT int ormid_log_probability_gradient_errors(
    ormid_context* context, const ormid_problem* problem, const ormid_options* options,
    ormid_log_result* result, double* d_lower, double* d_upper, double* d_mean, double* d_cov,
    double* e_lower, double* e_upper, double* e_mean, double* e_cov) {
  // The order must match the members of GradientOutputs: all are double pointers, so a swap would
  // compile unnoticed.
  return gradient_call(context, problem, options, result,
                       GradientOutputs{d_lower, d_upper, d_mean, d_cov, e_lower, e_upper, e_mean,
                                       e_cov});
}

}  // extern "C"
