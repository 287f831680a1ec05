// The spherical-radial method for multivariate Student t rectangle
// probabilities, up to 50 variables: batches of randomly rotated spherical
// rules, grown until three standard errors meet the tolerance or the budget
// of directions is spent.
#ifndef ORMID_MVT_SPHERICAL_SPHERICAL_METHOD_H
#define ORMID_MVT_SPHERICAL_SPHERICAL_METHOD_H

#include <stdint.h>

#include "common/cancel_flag.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/crude_batch.h"
#include "mvt/spherical/radial_probability.h"
#include "mvt/spherical/spherical_integrand.h"

namespace ormid::spherical {

// Everything the method keeps between calls. Only the radial cache carries
// meaning from one call to the next; the rest is overwritten by each call and
// kept so that the figures of the latest call can be read back.
struct SphericalMethodState {
  SphericalIntegrand integrand;
  CrudeBatch batch;
  RadialCache radial;
  SphericalSetup setup{};  // infis, d, e, ns of the latest setup
  int mpt = 0;             // size of the latest batch (integrand values)
  // Directions used so far. 64-bit: the last batch may pass a budget near
  // the 32-bit limit.
  int64_t ivls = 0;
  double eps = 0;          // the latest tolerance
  // Asked between integrand values; null in the libraries. A raised flag
  // ends the call with status 1 and outputs that are no estimate
  // (common/cancel_flag.h).
  CancelFlag* cancel = nullptr;
};

// sphmvt_: P(lower_i <= X_i <= upper_i, i = 1..n) as the codes say, for X
// standard multivariate t with nu degrees of freedom and the packed
// correlations corr. maxevl counts directions (radial probability
// evaluations); the first batch of 25 integrand values is always evaluated.
// Status: 0 tolerance met, 1 budget spent first, 2 n outside 1..50 or nu
// below 1 (value 0, error 1), 3 the correlation matrix of the variables
// with a finite limit is not positive semidefinite (value 0, error 1).
void spherical_probability(SphericalMethodState& s, CombinedMrgState& uniform, int n, int nu,
                           const double* lower, const double* upper, const int* infi,
                           const double* corr, int maxevl, double epsabs, double epsrel,
                           double* errest, double* value, int* status);

}  // namespace ormid::spherical

#endif
