// How far the bivariate routines may stray from a property through rounding
// alone, shared by the property tests and the bivariate fuzz harness.
#ifndef ORMID_TESTS_DIST_PROPERTY_TOLERANCE_H
#define ORMID_TESTS_DIST_PROPERTY_TOLERANCE_H

#include <cmath>

namespace property_tolerance {

// Where the t orthant series loses digits: a ratio (h - r k)^2 / ((h - r k)^2
// + (1 - r^2)(nu + k^2)), or the same with h and k exchanged, within 1e-6
// of 1. One minus it is then known only to about 1e-16 and its square root,
// which the series uses, to about 1e-8. Far tails and |r| near 1 are in it.
inline bool t_series_loses_digits(int nu, double h, double k, double r) {
  if (nu < 1) return false;
  const long double ors = 1 - static_cast<long double>(r) * r;
  auto near_one = [&](long double a, long double b) {
    const long double d = a - static_cast<long double>(r) * b;
    return ors * (nu + b * b) <= 1e-6L * d * d;
  };
  return near_one(h, k) || near_one(k, h);
}

// Absolute accuracy of a t orthant where the series loses digits: about
// (2/pi) sqrt(1.1e-16) times a leading factor of at most 1/4, some 2e-9;
// the worst measured against the high-precision points is 5.1e-10 (limits
// 1e8 to 1e9 against moderate ones). The margin covers |r| near 1 at
// large nu as well.
constexpr double kLostDigitsAccuracy = 2e-8;

// Rounding slack of one orthant probability at (h, k): the series sum
// about nu/2 rounded terms, and 1 - r*r carries the rounding of r*r (about
// 5e-17), which its square root turns into about 1e-17 / sqrt(1 - r*r)
// in the result (a few terms use it).
inline double bivariate_slack(int nu, double h, double k, double r) {
  if (t_series_loses_digits(nu, h, k, r)) return kLostDigitsAccuracy;
  const double ors = 1 - r * r;
  return 1e-14 + (nu > 0 ? 1e-16 * nu : 0) + (ors > 0 ? 1e-16 / std::sqrt(ors) : 0);
}

}  // namespace property_tolerance

#endif
