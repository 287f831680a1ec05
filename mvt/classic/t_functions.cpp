#include "mvt/classic/t_functions.h"

#include <math.h>
#include <stdint.h>

#include "mvt/classic/t_tail_quantile.h"
#include "mvt/dist/univariate.h"

namespace ormid::classic {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNoMeaning = __builtin_nan("");

}  // namespace

double t_cdf(int nu, double t) {
  if (nu < 1) return kNoMeaning;
  // Where t*t overflows (|t| beyond 1.3e154, infinities included) the
  // closed forms below give inf/inf, or 0.5 for even nu; the distribution
  // function there is 0 or 1 to double precision, which is also what the
  // odd-nu forms give for a finite such t.
  if (isinf(t * t)) return t > 0 ? 1.0 : 0.0;
  if (nu == 1) return ((atan(t) * 2) / kPi + 1) / 2;
  if (nu == 2) return (t / sqrt(t * t + 2) + 1) / 2;
  const double tt = t * t;
  const double cssthe = 1 / (tt / nu + 1);
  double polyn = 1;
  if (nu > 2) {
    for (int j = nu - 2; j >= 2; j -= 2) polyn = ((j - 1) * cssthe * polyn) / j + 1;
  }
  double r;
  if (nu % 2 == 1) {
    const double rn = nu;
    const double ts = t / sqrt(rn);
    r = ((atan(ts) + ts * cssthe * polyn) * 2 / kPi + 1) / 2;
  } else {
    const double snthe = t / sqrt(nu + tt);
    r = (snthe * polyn + 1) / 2;
  }
  // Rounding far in the lower tail can leave a tiny negative sum.
  return r > 0 ? r : 0.0;
}

double t_density_reciprocal(TDensityCache& cache, int nu, double t) {
  if (nu < 1) return kNoMeaning;
  if (nu == 1) return (t * t + 1) * kPi;
  if (nu == 2) {
    const double s = sqrt(t * t + 2);
    return s * (s * s);
  }
  if (static_cast<double>(nu) != cache.nuold) {
    cache.nuold = nu;
    cache.constant = nu % 2 == 0 ? sqrt(cache.nuold) * 2 : sqrt(cache.nuold) * kPi;
    if (nu > 2) {
      for (int j = nu - 2; j >= 1; j -= 2) cache.constant = (j * cache.constant) / (j + 1);
    }
  }
  const double tt = t * t / nu + 1;
  // (nu + 1) div 2, formed without overflowing at the top of the range.
  const int32_t k = static_cast<int32_t>((static_cast<int64_t>(nu) + 1) / 2);
  double r = cache.constant * pow(tt, static_cast<double>(k));
  if (nu % 2 == 0) r = sqrt(tt) * r;
  return r;
}

double t_quantile(TDensityCache& cache, int nu, double q) {
  if (nu < 1) return kNoMeaning;
  const double dnu = nu;
  if (!(q > 0 && q < 1)) {
    // Probabilities outside (0, 1): the point whose tail is about 2e-16.
    const double e = sqrt(dnu * 6.283185307179586) * 2e-16;
    double t = sqrt(dnu / pow(e, 2 / dnu));
    if (1 > 2 * q) t = -t;
    return t;
  }
  // Far in either tail (1 - q is exact for q >= 1/2) the steps below lose
  // their digits, except the closed form for nu = 2.
  const double tail = q < 0.5 ? q : 1 - q;
  if (nu != 2 && tail < kFarTail) {
    const double s = t_tail_quantile(cache, nu, tail);
    return q < 0.5 ? -s : s;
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

double classic_normal_quantile(double p) {
  // Same approximation as the lattice side's normal quantile; only the value
  // for a tail area that is not positive differs (8.5 instead of 9).
  const double tail = p <= 1 - p ? p : 1 - p;
  if (!(tail > 0)) return p - 0.5 < 0 ? -8.5 : 8.5;
  return normal_quantile(p);
}

}  // namespace ormid::classic
