// ormid_log_probability_gradient_batch: the shared checks, then the rows
// through the row runner.
#include "api/call_checks.h"
#include "api/context.h"
#include "api/gradient_row.h"
#include "api/problem_form.h"
#include "api/row_runner.h"
#include "common/export.h"

namespace ormid::api {
namespace {

// A null array stays null for every row, which keeps an output that was not asked for recognizable
// as such.
double* row_of(double* p, int64_t i, int64_t size) { return p ? p + i * size : nullptr; }

GradientOutputs outputs_of(const ormid_gradient_batch& b, int64_t i, int n) {
  // Widened before multiplying, so that the row offsets are computed in 64 bits. With n = 3, row 2
  // starts at entry 6 of the vectors and at entry 18 of the covariances.
  const int64_t m = static_cast<int64_t>(n) * n;
  return GradientOutputs{row_of(b.d_lower, i, n), row_of(b.d_upper, i, n),
                         row_of(b.d_mean, i, n),  row_of(b.d_cov, i, m),
                         row_of(b.e_lower, i, n), row_of(b.e_upper, i, n),
                         row_of(b.e_mean, i, n),  row_of(b.e_cov, i, m)};
}

// One gradient batch's rows: row i on fresh method states started at
// stream row_offset + i of the context's seed.
class GradientTask final : public RowTask {
 public:
  GradientTask(const ormid_context& context, const ormid_gradient_batch& batch,
               const Tolerances& tolerances)
      : context_(context), batch_(batch), tolerances_(tolerances) {}

  // Fills row i of every output the caller gave, whether the row is solved, invalid or cancelled,
  // and hands its error code to the runner.
  int solve(int worker, int64_t i, CancelFlag* cancel) override {
    const ormid_gradient_batch& b = batch_;
    const SharedForm& form = *context_.form;
    const int64_t offset = i * form.n;
    const GradientOutputs out = outputs_of(b, i, form.n);
    RowForm row;
    // Without means of its own the batch uses the problem's shared mean for each row; limits have
    // no such fallback and are passed on as null.
    const int code = form_row(form, b.lower ? b.lower + offset : nullptr,
                              b.upper ? b.upper + offset : nullptr,
                              b.infinity ? b.infinity + offset : nullptr,
                              b.mean ? b.mean + offset : form.mean, row);
    const double nan = __builtin_nan("");
    // Stands as the row's answer when form_row refuses it, carrying that code.
    GradientAnswer a{nan, nan, ORMID_STATUS_INVALID_ROW, 0, code};
    if (code == ORMID_OK) {
      // States and scratch belong to the worker, so rows solved at the same time by different
      // workers share only the form, which is read and not changed here.
      MethodStates& states = *context_.workers[worker];
      // The stream depends on the row's number and not on the worker: row 3 at row_offset 50 uses
      // stream 53, as does row 53 at offset 0. A long batch can thus be split over several calls.
      start_stream(context_, states, form.method, static_cast<uint64_t>(b.row_offset + i));
      a = gradient_row(states, form, row, tolerances_, *context_.gradient_workers[worker], out,
                       cancel);
    } else {
      gradient_not_computed(form.n, out);
    }
    // Log values and statuses are required and were checked before the run; the other arrays are
    // optional.
    b.log_value[i] = a.log_value;
    if (b.log_error) b.log_error[i] = a.log_error;
    b.status[i] = a.status;
    if (b.evaluations) b.evaluations[i] = a.evaluations;
    if (b.method)
      b.method[i] = a.status == ORMID_STATUS_NOT_COMPUTED ? -1
                    : a.method >= 0 ? a.method
                    : (form.method == ORMID_AUTO ? ORMID_LATTICE : form.method);
    return a.code;
  }

  // Leaves the same values as a row that solve saw cancelled: NaN, no evaluations and method -1.
  void not_computed(int64_t i) override {
    gradient_not_computed(context_.form->n, outputs_of(batch_, i, context_.form->n));
    batch_.log_value[i] = __builtin_nan("");
    if (batch_.log_error) batch_.log_error[i] = __builtin_nan("");
    batch_.status[i] = ORMID_STATUS_NOT_COMPUTED;
    if (batch_.evaluations) batch_.evaluations[i] = 0;
    if (batch_.method) batch_.method[i] = -1;
  }

 private:
  const ormid_context& context_;
  // Held by reference, like the context, so both must outlive the run; the tolerances are copied.
  const ormid_gradient_batch& batch_;
  const Tolerances tolerances_;
};

int run_batch(ormid_context& context, const ormid_gradient_batch& batch,
              const CallOptions& call) {
  int threads = requested_threads(call, batch.rows);
  const int available = reserve_gradient_workers(context, threads);
  // Fewer workers than requested only lower the thread count: with 8 requested and 5 reserved, 5
  // run. Only none at all is an error.
  if (available < threads) threads = available;
  if (threads == 0) return ORMID_ERR_NO_MEMORY;
  GradientTask task(context, batch, call.tolerances);
  return run_row_task(task, batch.rows, threads, call);
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

extern "C" ORMID_EXPORT int ormid_log_probability_gradient_batch(
    ormid_context* context, const ormid_problem* problem, const ormid_gradient_batch* batch,
    const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  const ContextUse use(context);
  if (!use.taken()) return ORMID_ERR_BUSY;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code != ORMID_OK) return code;
  // Keeps row_offset + i within 64 bits for every row. Rows are tested for being negative first,
  // so the subtraction itself cannot overflow.
  if (batch->rows < 0 || batch->row_offset < 0 || batch->row_offset > INT64_MAX - batch->rows)
    return ORMID_ERR_ROWS;
  if (batch->rows > 0 && (!batch->log_value || !batch->status)) return ORMID_ERR_NULL_ARGUMENT;
  // The covariance is checked and factored into the shared form once, before any row. Errors up to
  // here return with the batch's arrays untouched.
  code = form_shared(*problem, *context->form, context->work);
  if (code == ORMID_OK && problem->noncentrality) code = ORMID_ERR_NONCENTRALITY;
  // The densities of the identities are those of whole degrees of freedom.
  if (code == ORMID_OK && (context->form->nu < 0 || context->form->real_df > 0))
    code = ORMID_ERR_DEGREES_OF_FREEDOM;
  // An empty batch still passes through all the checks above, so it can serve to validate a
  // problem.
  if (code != ORMID_OK || batch->rows == 0) return code;
  return run_batch(*context, *batch, call);
}
