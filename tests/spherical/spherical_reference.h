// Independent reference values for the spherical-radial tests: the
// regularised incomplete beta function, the normal distribution function,
// and rectangle probabilities of the multivariate t distribution with a
// product-form correlation matrix as a two-dimensional integral.
#ifndef ORMID_TESTS_SPHERICAL_REFERENCE_H
#define ORMID_TESTS_SPHERICAL_REFERENCE_H

#include <cmath>
#include <vector>

namespace spherical_test {

// I_x(a, b), given x and 1 - x separately so that x near 1 keeps its
// precision; modified Lentz evaluation of the continued fraction.
inline long double incomplete_beta(long double a, long double b, long double x, long double xc) {
  if (x <= 0) return 0;
  if (xc <= 0) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1 - incomplete_beta(b, a, xc, x);
  const long double tiny = 1e-4000L;
  const long double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                     a * std::log(x) + b * std::log(xc)) / a;
  long double f = 1, c = 1, d = 0;
  for (int i = 0; i <= 100000; ++i) {
    const int k = i / 2;
    long double num;
    if (i == 0) {
      num = 1;
    } else if (i % 2 == 0) {
      num = (k * (b - k) * x) / ((a + 2 * k - 1) * (a + 2 * k));
    } else {
      num = -((a + k) * (a + b + k) * x) / ((a + 2 * k) * (a + 2 * k + 1));
    }
    d = 1 + num * d;
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    c = 1 + num / c;
    if (std::fabs(c) < tiny) c = tiny;
    const long double cd = c * d;
    f *= cd;
    if (std::fabs(1 - cd) < 1e-18L) break;
  }
  return front * (f - 1);
}

// P(|T| <= t) for an m-dimensional standard t vector: the squared length
// over m is F(m, nu) distributed.
inline double radial_reference(int m, int nu, double t) {
  const long double tt = static_cast<long double>(t) * t;
  return static_cast<double>(incomplete_beta(m / 2.0L, nu / 2.0L, tt / (tt + nu), nu / (tt + nu)));
}

inline double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// P(lower_i <= T_i <= upper_i) for T = Z / S, where Z is normal with
// correlations lambda_i * lambda_j and S^2 nu is chi-square with nu degrees
// of freedom: Z_i = lambda_i Z_0 + sqrt(1 - lambda_i^2) E_i makes the Z_i
// independent given Z_0, so the probability is an integral over Z_0 and S of
// a product of normal interval probabilities. Both integrands are smooth
// and decay fast at both ends, so the trapezoidal rule converges
// geometrically (S = exp(x), x in [-30, 4]; Z_0 in [-9, 9]).
inline double product_form_probability(int nu, const std::vector<double>& lambda,
                                       const std::vector<double>& lower,
                                       const std::vector<double>& upper) {
  const int n = static_cast<int>(lambda.size());
  const double h_z = 0.1, h_x = 0.05;
  const double log_norm = std::log(2.0) + 0.5 * nu * std::log(0.5 * nu) - std::lgamma(0.5 * nu);
  const double pi = 3.141592653589793238;
  double total = 0;
  for (double x = -30; x <= 4; x += h_x) {
    const double s = std::exp(x);
    // Density of S times ds/dx = s.
    const double w_s = std::exp(log_norm + nu * std::log(s) - 0.5 * nu * s * s);
    if (w_s < 1e-300) continue;
    double inner = 0;
    for (double z0 = -9; z0 <= 9; z0 += h_z) {
      double prod = std::exp(-0.5 * z0 * z0) / std::sqrt(2 * pi);
      for (int i = 0; i < n && prod > 0; ++i) {
        const double sd = std::sqrt(1 - lambda[i] * lambda[i]);
        const double hi = std::isinf(upper[i]) ? 1.0 : normal_cdf((upper[i] * s - lambda[i] * z0) / sd);
        const double lo = std::isinf(lower[i]) ? 0.0 : normal_cdf((lower[i] * s - lambda[i] * z0) / sd);
        prod *= hi - lo;
      }
      inner += prod;
    }
    total += w_s * inner * h_z;
  }
  return total * h_x;
}

}  // namespace spherical_test

#endif
