/*
 * Turns replicate tallies into error widths: the variance of a mean, floored when no spread shows,
 * is scaled by a Student t quantile, which also limits how far two passes may differ.
 */
#include "mvt/honest/stopping_rule.h"

#include <math.h>

#include "mvt/classic/t_functions.h"

namespace ormid::honest {

double t_quantile_two_sided(double miss, int64_t dof) {
  // Callers pass count - 1, so a lone replicate arrives as 0 and gets the widest quantile.
  if (dof < 1) dof = 1;
  if (dof > 1000) dof = 1000;
  classic::TDensityCache cache;
  return classic::t_quantile(cache, static_cast<int>(dof), 1 - miss / 2);
}

double mean_variance(const ReplicateTally& t, double floor_variance) {
  if (t.count < 2) return floor_variance;
  const double v = t.sample_variance() / static_cast<double>(t.count);
  // A NaN variance also fails this test and yields the floor.
  return v > 0 ? v : floor_variance;
}

double quantile_error(double miss, int64_t count, double v) {
  return t_quantile_two_sided(miss, count - 1) * sqrt(v);
}

bool passes_agree(const ReplicateTally& last, double last_variance, const ReplicateTally& rest,
                  double rest_variance) {
  const int64_t smaller = last.count < rest.count ? last.count : rest.count;
  const double spread = sqrt(last_variance + rest_variance);
  // With both variances 0, only equal means agree.
  return fabs(last.mean - rest.mean) <= t_quantile_two_sided(kAgreementMiss, smaller - 1) * spread;
}

}  // namespace ormid::honest
