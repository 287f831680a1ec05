#include "mvt/subregion/estimate_checks.h"

#include <math.h>

#include "mvt/subregion/adaptive_integrator.h"
#include "mvt/subregion/basic_rule.h"

namespace ormid::subregion {

double checked_pass_estimate(double combined, const LastPass& last) {
  if (!last.continued) return combined;
  double checked = combined;
  if (last.integrator_error > 2 * combined) checked = last.integrator_error;
  if (last.spent_nothing && last.earlier_estimate > checked) checked = last.earlier_estimate;
  return checked;
}

double halved_cube_change(int dim, int axis, const Integrand& f, int worklen, double* work,
                          double value) {
  const WorkLayout layout = work_layout(dim, worklen);
  double* lower = work + layout.lower;
  double* upper = work + layout.upper;
  double* halfwidth = work + layout.halfwidth;
  double* centre = work + layout.scratch;
  double* point = centre + dim;
  double halves = 0;
  double halves_error = 0;
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < dim; ++i) {
      lower[i] = 0;
      upper[i] = 1;
      halfwidth[i] = 0.5;
    }
    lower[axis] = 0.5 * half;
    upper[axis] = 0.5 * (half + 1);
    halfwidth[axis] = 0.25;
    double error = 0;
    double part = 0;
    apply_rule(dim, lower, upper, halfwidth, f, work + layout.weights, layout.lenrul,
               work + layout.points, centre, point, &error, &part);
    halves = halves + part;
    halves_error = halves_error + error;
  }
  // The whole cube's error is at most its distance from the halves' value
  // plus the halves' own error.
  return fabs(halves - value) + halves_error;
}

double narrow_ridge_allowance(const classic::SeparationIntegrand& s) {
  constexpr double kPi = 3.141592653589793;
  double allowance = 0;
  // Row i of the factor is divided by its conditional deviation c and the
  // undivided row has unit length, so c = 1 / sqrt(1 + sum of the squares
  // of the row's entries left of the diagonal).
  for (int i = 2; i <= s.regular; ++i) {
    double squares = 0;
    for (int j = 1; j < i; ++j) {
      const double entry = s.cov[i * (i - 1) / 2 + j - 1];
      squares = squares + entry * entry;
    }
    const double c = 1 / sqrt(1 + squares);
    if (!(c < kNarrowRidgeDeviation)) continue;
    const int code = s.infi[i - 1];
    const int limits = code == 2 ? 2 : (code == 0 || code == 1) ? 1 : 0;
    allowance = allowance + limits * c / (kPi * sqrt(1 - c * c));
  }
  return allowance;
}

}  // namespace ormid::subregion
