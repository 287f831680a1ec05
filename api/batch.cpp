// ormid_probability_batch and ormid_log_probability_batch: the shared
// checks, then the rows through the row runner.
#include <stddef.h>

#include "api/call_checks.h"
#include "api/context.h"
#include "api/problem_form.h"
#include "api/row_forms.h"
#include "api/row_runner.h"
#include "api/solve_row.h"
#include "common/export.h"

namespace ormid::api {
namespace {

// The rows of a probability batch or of a log-probability batch: the same
// inputs, and outputs that receive P and its error or log P and its error.
struct BatchView {
  int64_t rows;
  int64_t row_offset;
  const double* lower;
  const double* upper;
  const int* infinity;
  const double* mean;
  bool log_form;
  double* value;         // P, or log P
  double* error;         // its error
  int* status;
  int64_t* evaluations;  // or null
  int* method;           // or null
};

// One batch's rows: row i on fresh method states started at stream
// row_offset + i of the context's seed.
class BatchTask final : public RowTask {
 public:
  BatchTask(const ormid_context& context, const ormid_problem& problem,
            const PerRowInputs& per_row, const BatchView& batch, const Tolerances& tolerances)
      : context_(context), problem_(problem), per_row_(per_row), batch_(batch),
        tolerances_(tolerances) {}

  int solve(int worker, int64_t i, CancelFlag* cancel) override {
    MethodStates& states = *context_.workers[worker];
    RowFormCache* forms = per_row_.used ? context_.row_forms[worker] : nullptr;
    const BatchView& b = batch_;
    const SharedForm* own = context_.form;
    int code = forms ? form_for_row(problem_, *context_.form, per_row_, i, *forms, &own)
                     : ORMID_OK;
    const SharedForm& form = *own;
    const int64_t offset = i * form.n;
    RowForm row;
    if (code == ORMID_OK)
      code = form_row(form, b.lower ? b.lower + offset : nullptr,
                      b.upper ? b.upper + offset : nullptr,
                      b.infinity ? b.infinity + offset : nullptr,
                      b.mean ? b.mean + offset : form.mean, row);
    RowAnswer a{__builtin_nan(""), __builtin_nan(""), ORMID_STATUS_INVALID_ROW, 0, code, false};
    if (code == ORMID_OK) {
      start_stream(context_, states, form.method, static_cast<uint64_t>(b.row_offset + i));
      a = solve_row(states, form, row, tolerances_, cancel);
    }
    const bool answered = a.code == ORMID_OK;
    b.value[i] = b.log_form && answered ? a.log_value : a.value;
    b.error[i] = b.log_form && answered ? a.log_error : a.error;
    b.status[i] = a.status;
    if (b.evaluations) b.evaluations[i] = a.evaluations;
    if (b.method) b.method[i] = a.method;
    return a.code;
  }

  void not_computed(int64_t i) override {
    batch_.value[i] = __builtin_nan("");
    batch_.error[i] = __builtin_nan("");
    batch_.status[i] = ORMID_STATUS_NOT_COMPUTED;
    if (batch_.evaluations) batch_.evaluations[i] = 0;
    if (batch_.method) batch_.method[i] = -1;
  }

 private:
  const ormid_context& context_;
  const ormid_problem& problem_;  // for the rows' own matrices and df
  const PerRowInputs per_row_;
  const BatchView& batch_;
  const Tolerances tolerances_;
};

int run_batch(ormid_context& context, const ormid_problem& problem, const PerRowInputs& per_row,
              const BatchView& batch, const CallOptions& call) {
  int threads = requested_threads(call, batch.rows);
  // The context may hold more worker states than this batch uses, or fewer
  // when memory ran out (fewer threads then; the results are the same).
  int available = reserve_workers(context, threads);
  if (per_row.used && available > 0) available = reserve_row_forms(context, available);
  if (available < threads) threads = available;
  if (threads == 0) return ORMID_ERR_NO_MEMORY;
  // A cache holds the last row's matrix or df of an earlier batch.
  if (per_row.used)
    for (int k = 0; k < threads; ++k) context.row_forms[k]->valid = false;
  BatchTask task(context, problem, per_row, batch, call.tolerances);
  return run_row_task(task, batch.rows, threads, call);
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

namespace {

// Checks shared by both batch forms, then the rows; `own` is the
// probability batch whose rows may bring their own matrices and df (null
// for a log-probability batch).
int solve_batch(ormid_context* context, const ormid_problem* problem, const BatchView& view,
                const ormid_batch* own, const ormid_options* options) {
  const ContextUse use(context);
  if (!use.taken()) return ORMID_ERR_BUSY;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code != ORMID_OK) return code;
  if (view.rows < 0 || view.row_offset < 0 || view.row_offset > INT64_MAX - view.rows)
    return ORMID_ERR_ROWS;
  if (view.rows > 0 && (!view.value || !view.error || !view.status))
    return ORMID_ERR_NULL_ARGUMENT;
  PerRowInputs per_row;
  if (own) {
    code = read_per_row(*own, per_row);
    if (code != ORMID_OK) return code;
  }
  const ormid_problem shared = shared_part(*problem, per_row);
  code = form_shared(shared, *context->form, context->work);
  if (code == ORMID_OK) code = check_budget(*context->form, call.tolerances);
  if (code != ORMID_OK || view.rows == 0) return code;
  call.tolerances.log_target = view.log_form;
  return run_batch(*context, *problem, per_row, view, call);
}

}  // namespace

extern "C" ORMID_EXPORT int ormid_probability_batch(ormid_context* context,
                                                    const ormid_problem* problem,
                                                    const ormid_batch* batch,
                                                    const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  const BatchView view{batch->rows,  batch->row_offset, batch->lower,  batch->upper,
                       batch->infinity, batch->mean,    false,         batch->value,
                       batch->error, batch->status,     batch->evaluations, nullptr};
  return solve_batch(context, problem, view, batch, options);
}

extern "C" ORMID_EXPORT int ormid_log_probability_batch(ormid_context* context,
                                                        const ormid_problem* problem,
                                                        const ormid_log_batch* batch,
                                                        const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  const BatchView view{batch->rows,      batch->row_offset, batch->lower,
                       batch->upper,     batch->infinity,   batch->mean,
                       true,             batch->log_value,  batch->log_error,
                       batch->status,    batch->evaluations, batch->method};
  return solve_batch(context, problem, view, nullptr, options);
}
