// A plain copy of the t quantile's specified steps (starting approximation
// and one second-order correction), against which the library's quantile is
// checked bit for bit wherever those steps are right.
#ifndef ORMID_TESTS_CLASSIC_SPECIFIED_T_QUANTILE_H
#define ORMID_TESTS_CLASSIC_SPECIFIED_T_QUANTILE_H

#include <math.h>
#include <stdint.h>

#include "mvt/classic/t_functions.h"

namespace ormid_test {

inline double specified_t_quantile(ormid::classic::TDensityCache& cache, int nu, double q) {
  using ormid::classic::classic_normal_quantile;
  using ormid::classic::t_cdf;
  using ormid::classic::t_density_reciprocal;
  constexpr double kPi = 3.141592653589793;
  if (nu < 1) return NAN;
  const double dnu = nu;
  if (!(q > 0 && q < 1)) {
    // Probabilities outside (0, 1): the point whose tail is about 2e-16.
    const double e = sqrt(dnu * 6.283185307179586) * 2e-16;
    double t = sqrt(dnu / pow(e, 2 / dnu));
    if (1 > 2 * q) t = -t;
    return t;
  }
  if (nu == 1) return tan((2 * q - 1) * kPi / 2);
  if (nu == 2) return (2 * q - 1) / sqrt(2 * q * (1 - q));

  // Starting approximation from the two-sided tail area p.
  const double p = 2 * q >= 1 ? (1 - q) * 2 : 2 * q;
  const double a = static_cast<double>(1.0f / (static_cast<float>(nu) - 0.5f));
  const double b = 48 / (a * a);
  double c = ((20700 * a / b - 98) * a - 16) * a + 96.36000061035156;
  const double d = ((94.5 / (b + c) - 3) / b + 1) * sqrt(kPi * a / 2) * dnu;
  double x = d * p;
  double y = pow(x, 2 / dnu);
  if (y > 0.05000000074505806 + a) {
    // Tail form, started from the normal quantile.
    x = classic_normal_quantile(p / 2);
    y = x * x;
    if (nu < 5) {
      const double s = static_cast<double>((static_cast<float>(nu) - 4.5f) * 3.0f);
      c = (s * (10 * x + 6)) / 100 + c;
    }
    c = ((((d * x - 100) * x) / 20 - 7) * x - 2) * x + b + c;
    y = (((((4 * y + 63) * y) / 10 + 36) * y + 94.5) / c - y - 3) / b + 1;
    y = y * x;
    y = a * y * y;
    if (y > 0.0020000000949949026) {
      y = exp(y) - 1;
    } else {
      y = (y / 2 + 1) * y;
    }
  } else {
    // Central form. The integer sums are formed exactly in double.
    const double h = static_cast<double>(0.5f / static_cast<float>(static_cast<int64_t>(nu) + 4));
    y = ((1 / (((dnu + 6) / (dnu * y) - 0.08900000154972076 * d - 0.8220000267028809) *
               (3 * dnu + 6)) +
          h) * y -
         1) * (dnu + 1) / (dnu + 2) +
        1 / y;
  }
  double t = sqrt(dnu * y);
  if (1 > 2 * q) t = -t;
  if (t != 0) {
    // One second-order step toward the root of t_cdf(nu, t) = q, using
    // f'(x)/f(x) = -(nu + 1) / (nu/x + x).
    x = t;
    const double dq = q - t_cdf(nu, x);
    t = x + (2 * dq) / (2 / t_density_reciprocal(cache, nu, x) - dq * (dnu + 1) / (dnu / x + x));
  }
  return t;
}

}  // namespace ormid_test

#endif
