// The subregion adaptive method for central multivariate t rectangle
// probabilities: the problem is reduced by the classic setup to an integral
// of the separation-of-variables integrand over the unit cube, which the
// adaptive integrator computes in passes of growing size. No random numbers
// are used: the same inputs always give the same outputs.
#ifndef ORMID_MVT_SUBREGION_SUBREGION_DRIVER_H
#define ORMID_MVT_SUBREGION_SUBREGION_DRIVER_H

#include <stdint.h>

#include "mvt/classic/library_state.h"
#include "mvt/subregion/adaptive_integrator.h"

namespace ormid::subregion {

constexpr int kWorkLength = 8000;

// The method's working storage. Passes of one call hand the region store on
// to each other through it; nothing carries over from one call to the next,
// since every call starts afresh.
struct SubregionState {
  double work[kWorkLength];
  SubdivisionState subdivision;
};

// Limit of the next continuation pass after one with limit maxcls, when
// totcls of the budget maxevl are spent: half as much again, within what is
// left of the budget, but never below two rule applications. Counts are 64
// bits wide (in the passes too) so that limits and totals near the 32-bit
// budget limit cannot wrap.
int64_t next_pass_limit(int64_t maxcls, int64_t rulcls, int64_t maxevl, int64_t totcls);

// sadmvt_: P(lower <= X <= upper) for X central multivariate t with nu
// degrees of freedom and packed correlations corr, n in 1..20.
//
// Outputs: value, errest and status 0 (tolerance met) or 1 (budget spent).
// A correlation matrix of the variables with a finite limit that is not
// positive semidefinite gives value 0, error 1 and status 3.
// An estimate of 0 with an error estimate of 0 (the integrand was 0 at every
// point visited) gets the first variable's interval probability, which
// bounds the integrand, as its error, and status 1 when that misses the
// tolerance.
// Out-of-range cases give value 0, error 1 and status 2:
//   - n outside 1..20 or nu below 1;
//   - maxevl below the cost of one rule application for the problem's
//     integration dimension (9 in dimension 1, 21 in dimension 2, ...): no
//     estimate can be made within the budget.
// The passes also end (status 1, last combined estimate) when a pass spends
// nothing and the next pass could not be given a larger limit, since every
// further pass would then repeat it exactly.
// The reported error is the passes' combined estimate, raised where it is
// not to be trusted (estimate_checks.h):
//   - a fresh start that met the tolerance with one rule application on the
//     whole cube: to the change the rule makes on the cube's two halves plus
//     their own error (two more rule applications, within the budget);
//   - a combined estimate below half the integrator's own error sum: to
//     that sum;
//   - a last pass that spent nothing (its change of 0 measures nothing): to
//     the estimate before it;
//   - every row whose conditional standard deviation c is below 0.01 adds
//     c / (pi sqrt(1 - c^2)) per finite limit, what the narrow ridge such a
//     row makes can hide from the rule.
// Status 0 comes only with a raised error that meets the tolerance,
// otherwise status 1; the value is that of the passes either way.
void subregion_probability(SubregionState& state, classic::ClassicLibraryState& classic, int n,
                           int nu, const double* lower, const double* upper, const int* infi,
                           const double* corr, int maxevl, double epsabs, double epsrel,
                           double* errest, double* value, int* status);

}  // namespace ormid::subregion

#endif
