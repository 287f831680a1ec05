#include "mvt/subregion/subregion_driver.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "mvt/classic/method_domain.h"
#include "mvt/classic/method_start.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/subregion/estimate_checks.h"

namespace ormid::subregion {
namespace {

// One rule application in a high dimension takes seconds (2^dim points
// and more), so a raised cancel flag is honoured point by point: the rest
// of the points cost nothing, and the region loop then stops.
double separation_integrand(void* context, int dim, const double* x) {
  auto& classic = *static_cast<classic::ClassicLibraryState*>(context);
  if (cancelled(classic.cancel)) return 0.0;
  return classic::evaluate_integrand(classic.integrand, classic.density, dim, x);
}

// The passes of the adaptive integrator over the separation integrand of
// dimension dim, until the tolerance is met or the budget is spent. `last`
// receives what the checks of the estimate need from the last pass.
void integrate_in_passes(SubregionState& state, classic::ClassicLibraryState& classic, int dim,
                         int maxevl, double epsabs, double epsrel, double* errest, double* value,
                         int* status, LastPass* last);

// The passes' estimate raised where it is not to be trusted (estimate_checks.h):
// below half the integrator's own error, after a pass that spent nothing, or
// with a row so close to dependent that the rule cannot resolve its ridge.
// A status 0 whose raised error misses the tolerance becomes 1.
void check_estimate(const classic::SeparationIntegrand& s, const LastPass& last, double epsabs,
                    double epsrel, double* errest, double value, int* status) {
  if (*status != 0 && *status != 1) return;
  *errest = checked_pass_estimate(*errest, last);
  const double allowance = narrow_ridge_allowance(s);
  if (allowance > 0) *errest = *errest + allowance;
  if (*status == 0 && !(*errest <= tolerance(epsabs, epsrel, value))) *status = 1;
}

// An estimate of 0 with an error of 0 says only that the integrand was 0 at
// every point the rule visited, which a positive probability confined to a
// small region allows. The integrand never exceeds the first variable's
// interval probability, so that is the error bound of such an estimate.
void bound_zero_estimate(const classic::SeparationIntegrand& s, double epsabs, double epsrel,
                         double* errest, double* value, int* status) {
  if (*status != 0 || *value != 0 || *errest != 0) return;
  *errest = s.e1 - s.d1;
  if (*errest > tolerance(epsabs, epsrel, *value)) *status = 1;
}

}  // namespace

int64_t next_pass_limit(int64_t maxcls, int64_t rulcls, int64_t maxevl, int64_t totcls) {
  return std::max(2 * rulcls, std::min(3 * maxcls / 2, maxevl - totcls));
}

void subregion_probability(SubregionState& state, classic::ClassicLibraryState& classic, int n,
                           int nu, const double* lower, const double* upper, const int* infi,
                           const double* corr, int maxevl, double epsabs, double epsrel,
                           double* errest, double* value, int* status) {
  const int dim = classic::start_separation_method(classic, n, nu, lower, upper, infi, corr,
                                                   errest, value, status);
  if (dim == 0) return;
  LastPass last;
  integrate_in_passes(state, classic, dim, maxevl, epsabs, epsrel, errest, value, status, &last);
  check_estimate(classic.integrand, last, epsabs, epsrel, errest, *value, status);
  bound_zero_estimate(classic.integrand, epsabs, epsrel, errest, value, status);
}

namespace {

void integrate_in_passes(SubregionState& state, classic::ClassicLibraryState& classic, int dim,
                         int maxevl, double epsabs, double epsrel, double* errest, double* value,
                         int* status, LastPass* last) {
  const Integrand f{&separation_integrand, &classic};
  double* work = state.work;
  SubdivisionState& subdivision = state.subdivision;
  subdivision.cancel = classic.cancel;

  // A call with limit 0 is always refused and reports the rule cost.
  int64_t rulcls = 1;
  adapt(dim, &rulcls, 0, f, epsabs, epsrel, kWorkLength, work, subdivision, errest, value,
        status);

  int64_t maxcls = std::min<int64_t>(10 * rulcls, maxevl);
  int64_t totcls = 0;
  adapt(dim, &totcls, maxcls, f, epsabs, epsrel, kWorkLength, work, subdivision, errest, value,
        status);
  if (*status == 2) {
    // The budget does not cover one rule application: the fresh start was
    // refused, so there is no estimate and no region store to continue.
    classic::set_out_of_range(errest, value, status);
    return;
  }

  if (*errest <= tolerance(epsabs, epsrel, *value)) {
    // One region: the rule applied once, unchecked but by its null rules.
    const bool one_region = work[kWorkLength - 1] == 1;
    if (one_region && maxevl - totcls >= 2 * rulcls) {
      const double change = halved_cube_change(dim, subdivision.divaxn - 1, f, kWorkLength,
                                               work, *value);
      if (change > *errest) *errest = change;
    }
    return;
  }
  for (;;) {
    const double oldval = *value;
    last->continued = true;
    last->earlier_estimate = *errest;
    maxcls = next_pass_limit(maxcls, rulcls, maxevl, totcls);
    int64_t newcls = -1;
    adapt(dim, &newcls, maxcls, f, epsabs, epsrel, kWorkLength, work, subdivision, errest,
          value, status);
    totcls = totcls + newcls;
    if (cancelled(classic.cancel)) {
      *status = 1;
      return;
    }
    last->spent_nothing = newcls == 0;
    last->integrator_error = *errest;
    // The change this pass made, plus the pass's own error scaled down by
    // the share of all evaluations one rule application represents.
    *errest = fabs(*value - oldval) +
              sqrt(static_cast<double>(rulcls) * (*errest * *errest) /
                   static_cast<double>(totcls));
    if (*errest <= tolerance(epsabs, epsrel, *value)) {
      *status = 0;
      return;
    }
    if (!(maxevl - totcls > 2 * rulcls)) return;
    // A pass that spent nothing left the store as it was; with no larger
    // limit to come, every further pass would be the same one again.
    if (newcls == 0 && next_pass_limit(maxcls, rulcls, maxevl, totcls) <= maxcls) {
      *status = 1;
      return;
    }
  }
}

}  // namespace

}  // namespace ormid::subregion
