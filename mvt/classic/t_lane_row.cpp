/*
 * Builds a row from nu alone, reading the density constant out of a local cache and repeating
 * t_quantile's starting expressions.
 */
#include "mvt/classic/t_lane_row.h"

#include <math.h>
#include <stdint.h>

#include "mvt/classic/t_functions.h"

namespace ormid::classic {

TLaneRow t_lane_row(int nu) {
  constexpr double kPi = 3.141592653589793;
  TLaneRow row;
  row.nu = nu;
  // The closed forms for nu 1 and 2 need none of these constants, which stay 0.
  if (nu <= 2) return row;
  TDensityCache cache;
  // Called only to fill the cache; its result is dropped.
  t_density_reciprocal(cache, nu, 0.0);
  row.density_constant = cache.constant;
  // As t_quantile forms them, single-precision steps in float.
  const double dnu = nu;
  row.a = static_cast<double>(1.0f / (static_cast<float>(nu) - 0.5f));
  row.b = 48 / (row.a * row.a);
  row.c = ((20700 * row.a / row.b - 98) * row.a - 16) * row.a + 96.36000061035156;
  row.d = ((94.5 / (row.b + row.c) - 3) / row.b + 1) * sqrt(kPi * row.a / 2) * dnu;
  row.tail_small_nu = static_cast<double>((static_cast<float>(nu) - 4.5f) * 3.0f);
  // Widening first keeps nu + 4 from overflowing int.
  row.h = static_cast<double>(0.5f / static_cast<float>(static_cast<int64_t>(nu) + 4));
  return row;
}

}  // namespace ormid::classic
