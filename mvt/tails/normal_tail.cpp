#include "mvt/tails/normal_tail.h"

#include <math.h>

#include "mvt/tails/density_integral.h"

namespace ormid::tails {
namespace {

constexpr double kLogSqrt2Pi = 0.91893853320467274178;  // log(sqrt(2 pi))
constexpr double kSqrt2Pi = 2.5066282746310005024;

// exp(-x^2 / 2) with x^2 split into its rounded value and the rounding
// error, so that the square's rounding does not grow into the result's
// relative error in the far tail.
double half_square(double x, double* low) {
  const double h = x * x;
  *low = fma(x, x, -h);
  return h;
}

// Mills ratio P(Z > x) / density(x) for x >= 8 by its continued fraction
// 1/(x+ 1/(x+ 2/(x+ 3/(x+ ...)))), evaluated from a fixed depth inwards:
// at x >= 8 sixty terms settle it to the last bit.
double mills_ratio(double x) {
  double tail = x;
  for (int k = 60; k >= 1; --k) tail = x + k / tail;
  return 1.0 / tail;
}

}  // namespace

double log_normal_density(double x) {
  if (fabs(x) > 1e154) return -HUGE_VAL;  // x^2 / 2 beyond the doubles
  double low;
  const double h = half_square(x, &low);
  return -0.5 * h - 0.5 * low - kLogSqrt2Pi;
}

double log_normal_upper(double x) {
  if (x != x) return x;
  if (x < 8) {
    if (x < -8) return log1p(-normal_upper(-x));
    return log(0.5 * erfc(x / M_SQRT2));
  }
  if (x > 1e154) return -HUGE_VAL;
  return log_normal_density(x) + log(mills_ratio(x));
}

double normal_upper(double x) {
  if (x != x) return x;
  if (x < 8) return 0.5 * erfc(x / M_SQRT2);
  if (x > 40) return 0.0;  // below the smallest subnormal
  double low;
  const double h = half_square(x, &low);
  // exp(-h/2) may be subnormal before the Mills ratio is applied; take the
  // product in logarithms once the factor would lose bits.
  if (h > 1400) return exp(-0.5 * h - 0.5 * low + log(mills_ratio(x) / kSqrt2Pi));
  return exp(-0.5 * h) * (1 - 0.5 * low) * mills_ratio(x) / kSqrt2Pi;
}

double normal_cdf(double x) { return normal_upper(-x); }

double normal_interval(double a, double b) {
  if (a != a || b != b) return a + b;
  if (!(a < b)) return 0.0;
  // Reflect into the upper half: the interval's probability is symmetric.
  if (a + b < 0) {
    const double t = a;
    a = -b;
    b = -t;
  }
  // Now |a| <= b.
  const auto log_density = [](double x) { return log_normal_density(x); };
  if (a <= 0) {
    if (b - a <= 1) return density_integral(a, b, 1, false, log_density);
    return 1.0 - normal_upper(b) - normal_upper(-a);
  }
  // Tails that differ by a factor 2 or more keep their relative accuracy
  // in the difference; closer ones (then b - a < 1) are integrated in
  // pieces over which the density changes by a bounded factor.
  const double ua = normal_upper(a), ub = normal_upper(b);
  if (ub <= 0.5 * ua) return ua - ub;
  int pieces = static_cast<int>(ceil((b - a) * b / 0.5));
  if (pieces < 1) pieces = 1;
  if (pieces > 64) pieces = 64;
  return density_integral(a, b, pieces, false, log_density);
}

double normal_upper_quantile(double q) {
  if (!(q >= 0 && q <= 1)) return __builtin_nan("");
  if (q == 0) return HUGE_VAL;
  if (q == 1) return -HUGE_VAL;
  if (q > 0.5) return -normal_upper_quantile(1.0 - q);  // exact for q in (0.5, 1)
  if (q == 0.5) return 0.0;
  // Start: the tail's asymptotic inverse, then Newton steps on log P(Z > x),
  // which is nearly linear in x in the tail and converges in a few steps.
  const double lq = log(q);
  double x;
  if (q > 0.1) {
    x = (0.5 - q) * kSqrt2Pi;  // the density is almost flat there
  } else {
    const double t = -2 * lq;
    x = sqrt(t - log(t) - 2 * kLogSqrt2Pi);
  }
  for (int step = 0; step < 60; ++step) {
    const double log_tail = log_normal_upper(x);
    const double g = log_tail - lq;
    // d/dx log P(Z > x) = -density / P(Z > x)
    const double slope = -exp(log_normal_density(x) - log_tail);
    const double next = x - g / slope;
    if (!(fabs(next - x) > 1e-16 * fabs(x) + 1e-300)) {
      x = next;
      break;
    }
    x = next;
  }
  return x;
}

double normal_quantile(double p) {
  if (!(p >= 0 && p <= 1)) return __builtin_nan("");
  if (p == 0) return -HUGE_VAL;
  if (p == 1) return HUGE_VAL;
  if (p <= 0.5) return -normal_upper_quantile(p);
  return normal_upper_quantile(1.0 - p);
}

}  // namespace ormid::tails
