// Batches of spherical-radial integrand values, folded into one estimate by
// inverse-variance weighting.
#ifndef ORMID_MVT_SPHERICAL_CRUDE_BATCH_H
#define ORMID_MVT_SPHERICAL_CRUDE_BATCH_H

#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/radial_probability.h"
#include "mvt/spherical/spherical_integrand.h"

namespace ormid::spherical {

struct CrudeBatch {
  double varest = 0;  // precision (inverse variance) of the combined estimate; 0 after a reset
};

// tcrude_: evaluates `count` integrand values of dimension m, and folds
// their mean into *value; *errest becomes three standard errors of the
// combined estimate. A flag of 0 or less starts a fresh combination. A batch
// of values that are all equal counts with the variance of
// mvt/classic/equal_samples.h (values lie in [0, 1]) instead of 0.
void run_batch(CrudeBatch& batch, SphericalIntegrand& integrand, CombinedMrgState& uniform,
               RadialCache& radial, int m, int count, double* errest, double* value, int flag);

}  // namespace ormid::spherical

#endif
