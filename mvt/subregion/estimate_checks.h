// Checks on the subregion method's error estimate. The passes combine the
// change a pass made with the integrator's own error scaled down by
// sqrt(rule cost / evaluations spent); on steep or narrow integrands that
// combination can claim far more accuracy than anything the passes saw.
// These checks only ever raise the reported error (and with it turn a
// status 0 into 1); they never touch the value.
#ifndef ORMID_MVT_SUBREGION_ESTIMATE_CHECKS_H
#define ORMID_MVT_SUBREGION_ESTIMATE_CHECKS_H

#include "mvt/classic/separation_integrand.h"
#include "mvt/subregion/integrand.h"

namespace ormid::subregion {

// What the last continuation pass left besides the combined estimate.
struct LastPass {
  bool continued = false;        // at least one continuation pass ran
  bool spent_nothing = false;    // it spent no evaluation
  double integrator_error = 0;   // its own sum of region errors
  double earlier_estimate = 0;   // the combined estimate before it
};

// The combined estimate is trusted unless it falls below half the
// integrator's own error sum for the value reported: the scaling by the
// evaluations spent presumes that the passes' errors average out like
// independent samples, which a deterministic rule's errors do not. A pass
// that spent nothing changed nothing, so its change of 0 is no evidence
// either: the estimate before it stands.
double checked_pass_estimate(double combined, const LastPass& last);

// A fresh start that meets the tolerance on the whole cube has applied the
// rule once, and its null rules alone vouch for it. The rule applied to the
// two halves of the cube along `axis` (0-based; the one its axis choice
// picked) gives a second value, far closer to the integral wherever the
// rule converges; the change from `value` plus the halves' own error
// estimate checks the estimate. Uses the
// rule and the scratch that the run left in `work` (worklen doubles, laid
// out for dim) and costs two rule applications.
double halved_cube_change(int dim, int axis, const Integrand& f, int worklen, double* work,
                          double value);

// Rows whose conditional standard deviation is below this make the
// integrand a ridge narrower than the rule resolves: the rule can miss it
// altogether and its null rules see nothing.
constexpr double kNarrowRidgeDeviation = 0.01;

// The error a narrow ridge can hide: for every integration row with
// conditional standard deviation c below kNarrowRidgeDeviation, and every
// finite limit of it, c / (pi sqrt(1 - c^2)). Taking the row as an exact
// linear function of the rows before it moves the probability by at most
// that much per limit (given the common chi scale the row's mean is normal
// with variance 1 - c^2, its noise c times a standard normal), and a rule
// that misses the ridge computes that linear problem. 0 when no row is
// that close to dependent.
double narrow_ridge_allowance(const classic::SeparationIntegrand& s);

}  // namespace ormid::subregion

#endif
