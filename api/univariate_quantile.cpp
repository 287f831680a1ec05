/*
 * Evaluates and inverts the normal (nu below 1) or t distribution; the t inverse starts from
 * t_quantile and is polished against standard_cdf itself.
 */
#include "api/univariate_quantile.h"

#include <math.h>

#include "mvt/classic/t_functions.h"
#include "mvt/dist/univariate.h"

namespace ormid::api {

double standard_cdf(int nu, double z) {
  if (z == HUGE_VAL) return 1.0;
  if (z == -HUGE_VAL) return 0.0;
  return nu < 1 ? normal_cdf(z) : student_cdf(nu, z);
}

double standard_quantile(int nu, double p) {
  if (nu < 1) return normal_quantile(p);
  classic::TDensityCache cache;
  double z = classic::t_quantile(cache, nu, p);
  // Newton steps on the distribution function, kept while they bring it
  // closer to p.
  double miss = fabs(standard_cdf(nu, z) - p);
  // At most three steps, and none once the miss is exactly 0.
  for (int step = 0; step < 3 && miss > 0; ++step) {
    const double next = z - (standard_cdf(nu, z) - p) * classic::t_density_reciprocal(cache, nu, z);
    const double next_miss = fabs(standard_cdf(nu, next) - p);
    // Written negated so that a NaN miss also stops here, keeping the previous z.
    if (!(next_miss < miss)) break;
    z = next;
    miss = next_miss;
  }
  return z;
}

}  // namespace ormid::api
