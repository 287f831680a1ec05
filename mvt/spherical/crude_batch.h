// Batches of spherical-radial integrand values, folded into one estimate by
// inverse-variance weighting.
#ifndef ORMID_MVT_SPHERICAL_CRUDE_BATCH_H
#define ORMID_MVT_SPHERICAL_CRUDE_BATCH_H

#include "common/cancel_flag.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/radial_probability.h"
#include "mvt/spherical/spherical_integrand.h"

namespace ormid::spherical {

struct CrudeBatch {
  double varest = 0;  // precision (inverse variance) of the combined estimate; 0 after a reset
};

// Whether integrand values of dimension m from least to most differ by no
// more than the rounding of their radial means: values that are equal in
// exact arithmetic (an orthant's values are multiples of 1/(4m(m - 1)); for
// a trivariate orthant a batch of 10 is all one multiple about once in 200)
// come out a few units in the last place apart.
bool agree_to_rounding(double least, double most, int m);

// tcrude_: evaluates `count` integrand values of dimension m, and folds
// their mean into *value; *errest becomes three standard errors of the
// combined estimate. A flag of 0 or less starts a fresh combination. A batch
// of values that are all equal, or that agree to rounding, counts with the
// variance of mvt/classic/equal_samples.h (values lie in [0, 1]) instead of
// its own: their spread is rounding, and the variance it gave (about 1e-34)
// outweighed every earlier batch, so that the call returned that one value
// (1/6 for a trivariate orthant of 0.185) with an error of 1e-17.
// A raised `cancel` ends the batch between values (no estimate then).
void run_batch(CrudeBatch& batch, SphericalIntegrand& integrand, CombinedMrgState& uniform,
               RadialCache& radial, int m, int count, double* errest, double* value, int flag,
               CancelFlag* cancel = nullptr);

}  // namespace ormid::spherical

#endif
