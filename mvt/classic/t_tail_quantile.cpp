#include "mvt/classic/t_tail_quantile.h"

#include <float.h>
#include <math.h>

namespace ormid::classic {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTiny = 1e-300;

// The continued fraction of I_x(a, b) / (x^a (1 - x)^b / (a B(a, b))), by
// the modified Lentz method; it converges quickly for x < (a + 1)/(a + b + 2),
// which holds in the far tails (s^2 > 3).
double beta_fraction(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 100000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (fabs(step - 1) < 1e-16) break;
  }
  return h;
}

}  // namespace

double log_t_lower_tail(TDensityCache& cache, int nu, double s) {
  const double dnu = nu;
  // x = nu / (nu + s^2) without forming s^2 where it would overflow.
  const double r = sqrt(dnu) / s;
  const double x = r * r / (1 + r * r);
  // log f(s) = (nu + 1)/2 log x - log(sqrt(nu) B(nu/2, 1/2)); the constant
  // is the reciprocal density at 0.
  const double log_density = (dnu + 1) / 2 * log(x) - log(t_density_reciprocal(cache, nu, 0.0));
  return log_density + log(s / dnu) + log(beta_fraction(dnu / 2, 0.5, x));
}

double t_tail_quantile(TDensityCache& cache, int nu, double p) {
  if (nu == 1) {
    // P(T <= -s) = atan(1/s) / pi. Where pi p would be subnormal, 1/(pi p)
    // is exact to rounding, and beyond the range of doubles the largest
    // double stands for it.
    if (p >= 1e-300) return 1 / tan(kPi * p);
    const double s = (1 / kPi) / p;
    return s < DBL_MAX ? s : DBL_MAX;
  }
  const double dnu = nu;
  const double log_p = log(p);
  // Start from P(T <= -s) ~ nu^((nu - 1)/2) s^-nu / c, c the reciprocal
  // density at 0, and solve log P(T <= -e^u) = log p by Newton steps in u,
  // where the function is nearly linear: its slope is -nu / K.
  const double log_c = log(t_density_reciprocal(cache, nu, 0.0));
  double u = ((dnu - 1) / 2 * log(dnu) - log_c - log_p) / dnu;
  for (int k = 0; k < 100; ++k) {
    const double s = exp(u);
    const double r = sqrt(dnu) / s;
    const double x = r * r / (1 + r * r);
    const double fraction = beta_fraction(dnu / 2, 0.5, x);
    const double log_tail = (dnu + 1) / 2 * log(x) - log_c + log(s / dnu) + log(fraction);
    const double step = fraction * (log_tail - log_p) / dnu;
    u += step;
    if (fabs(step) <= 1e-15 * fabs(u) || fabs(step) < 1e-300) break;
  }
  return exp(u);
}

}  // namespace ormid::classic
