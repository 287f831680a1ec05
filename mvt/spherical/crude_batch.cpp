#include "mvt/spherical/crude_batch.h"

#include <float.h>
#include <math.h>

#include "mvt/classic/equal_samples.h"

namespace ormid::spherical {

bool agree_to_rounding(double least, double most, int m) {
  // An integrand value is a running mean of 2m(m - 1) radial values, each
  // rounded; the mean gathers at most one rounding of its size per term.
  const double directions = 2.0 * m * (m - 1);
  return most - least <= directions * DBL_EPSILON * fmax(fabs(least), fabs(most));
}

void run_batch(CrudeBatch& batch, SphericalIntegrand& integrand, CombinedMrgState& uniform,
               RadialCache& radial, int m, int count, double* errest, double* value, int flag,
               CancelFlag* cancel) {
  if (flag <= 0) {
    batch.varest = 0;
    *value = 0;
  }
  // Running mean of the batch and running estimate of the variance of that mean.
  double finval = 0;
  double varsqr = 0;
  double least = INFINITY;
  double most = -INFINITY;
  for (int k = 1; k <= count; ++k) {
    if (cancelled(cancel)) break;
    const double sample = evaluate_integrand(integrand, uniform, radial, m);
    const double findif = (sample - finval) / k;
    finval = finval + findif;
    varsqr = (k - 2) * varsqr / k + findif * findif;
    least = fmin(least, sample);
    most = fmax(most, sample);
  }
  // Every value is a probability: a batch of equal values bounds the
  // probability's distance from them, it does not find it exactly.
  if (varsqr == 0 || agree_to_rounding(least, most, m)) {
    varsqr = classic::equal_samples_variance(finval, 1.0, count);
  }
  const double varprd = batch.varest * varsqr;
  *value = *value + (finval - *value) / (1 + varprd);
  if (varsqr > 0) batch.varest = (1 + varprd) / varsqr;
  *errest = 3 * sqrt(varsqr / (1 + varprd));
}

}  // namespace ormid::spherical
