// ormid_truncated_sample: exact draws of X given the rectangle by the tilted
// accept-reject sampler, draw i from stream kSampleStreams + i of the
// context's seed (a range no batch reaches).
#include <math.h>
#include <string.h>

#include "api/call_checks.h"
#include "api/context.h"
#include "api/problem_form.h"
#include "common/export.h"
#include "mvt/tilted/tilted_estimator.h"
#include "mvt/tilted/truncated_sampler.h"

namespace {

// With at most 2^40 draws, the stream indices stay below the 2^63 that the seed streams cover.
constexpr uint64_t kSampleStreams = uint64_t{1} << 62;
constexpr int64_t kMaxValues = int64_t{1} << 40;
constexpr int64_t kMaxProposals = 10000000;

}  // namespace

using namespace ormid::api;

extern "C" {

ORMID_EXPORT void ormid_sample_info_init(ormid_sample_info* info) {
  if (!info) return;
  memset(info, 0, sizeof *info);
  info->struct_size = sizeof *info;
}

// Writes count points of n values each, one after another. A failure during drawing keeps the
// points already finished, and info->count tells how many they are.
ORMID_EXPORT int ormid_truncated_sample(ormid_context* context, const ormid_problem* problem,
                                        int64_t count, double* out, ormid_sample_info* info) {
  if (!context) return ORMID_ERR_NULL_ARGUMENT;
  if (info && !large_enough(info)) return ORMID_ERR_STRUCT_SIZE;
  const ContextUse use(context);
  // Filled before the remaining checks, so an early return leaves a count of 0 and NaN rates
  // instead of the caller's old values.
  if (info) {
    info->count = info->proposals = 0;
    info->acceptance_rate = __builtin_nan("");
    info->log_bound = __builtin_nan("");
    // A busy context's seed is not ours to read.
    info->seed = use.taken() ? context->seed : 0;
  }
  if (!use.taken()) return ORMID_ERR_BUSY;
  int code = check_problem(problem);
  if (code != ORMID_OK) return code;
  if (problem->noncentrality) return ORMID_ERR_NONCENTRALITY;
  // The checks of a tilted problem: normal or t (real df >= 1), up to 100
  // variables.
  ormid_problem p = *problem;
  p.method = ORMID_TILTED;
  SharedForm& form = *context->form;
  code = form_shared(p, form, context->work);
  if (code != ORMID_OK) return code;
  // Dividing the limit avoids overflow in count * n. For n = 100 the largest count is 10995116277.
  if (count < 0 || count > kMaxValues / form.n) return ORMID_ERR_SAMPLE_COUNT;
  if (count > 0 && !out) return ORMID_ERR_NULL_ARGUMENT;
  RowForm row;
  code = form_row(form, problem->lower, problem->upper, problem->infinity, problem->mean, row);
  if (code != ORMID_OK) return code;
  if (row.empty) return ORMID_ERR_EMPTY_SET;
  ormid::tilted::TiltedState& state = context->sequential->tilted;
  if (!ormid::tilted::prepare_tilted(state, form.n, form.df, row.lower, row.upper, row.infi,
                                     form.corr))
    return ORMID_ERR_NO_SADDLE;
  // Convergence is not asked for when d is 0 and the problem is normal.
  if ((state.form.d > 0 || form.df > 0) && !state.saddle.converged) return ORMID_ERR_NO_SADDLE;
  const double log_bound = state.form.d > 0 ? state.saddle.psi : 0.0;
  // A log bound of minus infinity means a probability bound of 0, so there is nothing to draw
  // from.
  if (log_bound == -HUGE_VAL) return ORMID_ERR_EMPTY_SET;
  if (info) info->log_bound = log_bound;
  int64_t proposals = 0, written = 0;
  double t[kMaxDimension];
  const double* mean = problem->mean;
  // written is both the draw's index and the number finished. A count of 0 skips the loop and
  // returns ORMID_OK.
  for (; written < count; ++written) {
    if (cancelled(state.cancel)) {
      code = ORMID_ERR_CANCELLED;
      break;
    }
    // Each draw starts from its own generator state, whatever number of proposals the earlier
    // draws used.
    ormid::CombinedMrgState g = stream_state(context->streams, context->streams.lattice,
                                             kSampleStreams + static_cast<uint64_t>(written));
    if (!ormid::tilted::draw_truncated(state, g, kMaxProposals, t, &proposals)) {
      // draw_truncated returns false both when cancelled and when it gives up on a draw, and the
      // flag tells the two apart. The failed draw is not counted.
      code = cancel_raised(state.cancel) ? ORMID_ERR_CANCELLED : ORMID_ERR_ACCEPTANCE;
      break;
    }
    double* x = out + written * form.n;
    // Draws are on the standardized scale: mean 10, sd 2 and t 1.5 give 13.
    for (int i = 0; i < form.n; ++i) x[i] = (mean ? mean[i] : 0.0) + form.sd[i] * t[i];
  }
  if (info) {
    info->count = written;
    info->proposals = proposals;
    // 50 points from 200 proposals give 0.25. With no proposals the rate is set to 1, which avoids
    // 0 / 0.
    info->acceptance_rate = proposals > 0 ? static_cast<double>(written) / proposals : 1.0;
  }
  return code;
}

}  // extern "C"
