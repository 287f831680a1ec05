#include "mvt/spherical/crude_batch.h"

#include <math.h>

#include "mvt/classic/equal_samples.h"

namespace ormid::spherical {

void run_batch(CrudeBatch& batch, SphericalIntegrand& integrand, CombinedMrgState& uniform,
               RadialCache& radial, int m, int count, double* errest, double* value, int flag) {
  if (flag <= 0) {
    batch.varest = 0;
    *value = 0;
  }
  // Running mean of the batch and running estimate of the variance of that mean.
  double finval = 0;
  double varsqr = 0;
  for (int k = 1; k <= count; ++k) {
    const double findif = (evaluate_integrand(integrand, uniform, radial, m) - finval) / k;
    finval = finval + findif;
    varsqr = (k - 2) * varsqr / k + findif * findif;
  }
  // Every value is a probability: a batch of equal values bounds the
  // probability's distance from them, it does not find it exactly.
  if (varsqr == 0) varsqr = classic::equal_samples_variance(finval, 1.0, count);
  const double varprd = batch.varest * varsqr;
  *value = *value + (finval - *value) / (1 + varprd);
  if (varsqr > 0) batch.varest = (1 + varprd) / varsqr;
  *errest = 3 * sqrt(varsqr / (1 + varprd));
}

}  // namespace ormid::spherical
