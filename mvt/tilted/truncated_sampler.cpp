/*
 * Draws one vector by rejection: uniforms in state.point become state.z and state.scale through
 * log_weight, and one more uniform decides acceptance against the saddle's psi. Only an accepted
 * proposal gets its remaining variables and is written out in the caller's order.
 */
#include "mvt/tilted/truncated_sampler.h"

#include <math.h>

#include "mvt/dist/univariate.h"
#include "mvt/tilted/log_normal.h"
#include "mvt/tilted/tilted_estimator.h"

namespace ormid::tilted {
namespace {

// Proposals between two looks at the cancel flag (a power of 2).
constexpr int64_t kCancelBlock = 64;

}  // namespace

bool draw_truncated(TiltedState& state, CombinedMrgState& g, int64_t max_proposals, double* t,
                    int64_t* proposals) {
  const SequentialForm& f = state.form;
  const int n = f.n, d = f.d;
  const int dim = (d > 0 ? d - 1 : 0) + (f.nu > 0 ? 1 : 0);
  const double bound = state.saddle.psi;
  // log_weight is not called when d and nu are both 0, so an earlier problem's scale would
  // otherwise remain.
  state.scale = 1.0;
  for (int64_t k = 0; k < max_proposals; ++k) {
    // The first look comes at k = 63, before that proposal is counted.
    if ((k & (kCancelBlock - 1)) == kCancelBlock - 1 && cancelled(state.cancel)) return false;
    ++*proposals;
    for (int i = 0; i < dim; ++i) state.point[i] = next_uniform(g);
    double logw = d > 0 || f.nu > 0 ? log_weight(state, state.point, state.z) : 0.0;
    if (d == 0) logw = f.nu > 0 ? logw : bound;
    // An empty interval gives -HUGE_VAL and is rejected here, before the partly written z is used.
    if (!(log(next_uniform(g)) <= logw - bound)) continue;
    // Accepted: the last constrained variable from its own interval (no
    // tilt), the unconstrained ones from the standard normal.
    const double s = state.scale;
    // log_weight leaves z[d-1] unset: for d = 3 it fills z[0] and z[1], and this loop starts at 2.
    for (int m = d > 0 ? d - 1 : 0; m < n; ++m) {
      const double u = next_uniform(g);
      if (m < d) {
        const double* row = f.unit + m * n;
        double c = 0;
        for (int j = 0; j < m; ++j) c += row[j] * state.z[j];
        const double lo = f.lower[m], hi = f.upper[m];
        const double lt = lo == -HUGE_VAL ? lo : lo * s - c;
        const double ut = hi == HUGE_VAL ? hi : hi * s - c;
        state.z[m] = truncated_inverse(lt, ut, log_interval(lt, ut), u);
      } else {
        state.z[m] = normal_quantile(u);
      }
    }
    for (int i = 0; i < n; ++i) {
      const double* row = f.factor + i * n;
      double v = 0;
      for (int j = 0; j <= i; ++j) v += row[j] * state.z[j];
      // The limits were multiplied by s, so dividing by it returns to their scale.
      t[f.order[i]] = v / s;
    }
    return true;
  }
  return false;
}

}  // namespace ormid::tilted
