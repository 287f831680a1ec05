/*
 * Computes the reference probabilities by composite 16-point Gauss-Legendre quadrature and
 * converts a problem to the packed form the integrators take. The normal case is one integral over
 * z; the Student t case wraps it in an outer integral over log s, calling the normal one at each
 * node with the limits scaled by s. `refinement` multiplies the panels of both, so doubling it
 * makes a t reference about four times as costly.
 */
#include "one_factor_reference.h"

#include <math.h>

namespace ormid::honesty {
namespace {

// 16-point Gauss-Legendre nodes and weights on [-1, 1], from the Newton
// iteration on the Legendre polynomial.
struct Legendre16 {
  double x[16], w[16];
  Legendre16() {
    const int n = 16;
    for (int i = 0; i < n; ++i) {
      // Starting guess near the i-th root, counted down from 1: i = 0 gives about 0.9898.
      double z = cos(M_PI * (i + 0.75) / (n + 0.5));
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = z;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        // After the recurrence p1 holds P_16(z) and p0 holds P_15(z), which together give the
        // derivative without a second recurrence.
        const double dp = n * (z * p1 - p0) / (z * z - 1);
        const double dz = p1 / dp;
        z -= dz;
        if (fabs(dz) < 1e-16) {
          x[i] = z;
          w[i] = 2 / ((1 - z * z) * dp * dp);
          break;
        }
      }
    }
  }
};

const Legendre16& legendre() {
  // Built on first use; the language makes this initialization thread-safe, which matters because
  // random_cases computes references on several threads.
  static const Legendre16 rule;
  return rule;
}

// P(lo <= N <= hi) for N standard normal, each side in its own tail.
double normal_interval(double lo, double hi) {
  if (!(hi > lo)) return 0;
  // Subtracting two small tails keeps their digits. Beyond 10 the tail is about 7.6e-24, which
  // would vanish in a difference of numbers near 1.
  if (lo > 0) return 0.5 * (erfc(lo / M_SQRT2) - erfc(hi / M_SQRT2));
  if (hi < 0) return 0.5 * (erfc(-hi / M_SQRT2) - erfc(-lo / M_SQRT2));
  return 1 - 0.5 * erfc(-lo / M_SQRT2) - 0.5 * erfc(hi / M_SQRT2);
}

// The normal probability with the limits scaled by `scale`, over z.
double normal_probability(const OneFactorProblem& p, double scale, int refinement) {
  const Legendre16& g = legendre();
  const int panels = 128 * refinement;
  // The normal mass outside [-13, 13] is about 1e-38. With refinement 1 a panel is 26 / 128 =
  // 0.203 wide.
  const double from = -13, to = 13, h = (to - from) / panels;
  double sum = 0;
  for (int k = 0; k < panels; ++k) {
    const double mid = from + (k + 0.5) * h;
    for (int i = 0; i < 16; ++i) {
      const double z = mid + 0.5 * h * g.x[i];
      double f = exp(-0.5 * z * z) / sqrt(2 * M_PI);
      for (size_t j = 0; j < p.loading.size() && f > 0; ++j) {
        const double l = p.loading[j];
        // Needs |l| < 1, or the division below breaks down. `scale` must be positive, so that
        // infinite limits stay infinite. For l^2 = 0.5, z = 0 and an upper limit of -0.842296, the
        // scaled limit is -1.191.
        const double c = sqrt(1 - l * l);
        f *= normal_interval((scale * p.lower[j] - l * z) / c, (scale * p.upper[j] - l * z) / c);
      }
      sum += 0.5 * h * g.w[i] * f;
    }
  }
  return sum;
}

}  // namespace

std::vector<double> packed_correlations(const OneFactorProblem& p) {
  std::vector<double> c;
  // For three variables the order is (1,0), (2,0), (2,1).
  for (size_t i = 1; i < p.loading.size(); ++i)
    for (size_t j = 0; j < i; ++j) c.push_back(p.loading[i] * p.loading[j]);
  return c;
}

std::vector<int> infinity_codes(const OneFactorProblem& p) {
  std::vector<int> codes;
  for (size_t i = 0; i < p.loading.size(); ++i) {
    const bool lo = isfinite(p.lower[i]), hi = isfinite(p.upper[i]);
    codes.push_back(lo && hi ? 2 : lo ? 1 : hi ? 0 : -1);
  }
  return codes;
}

double one_factor_probability(const OneFactorProblem& p, int refinement) {
  if (p.nu <= 0) return normal_probability(p, 1, refinement);
  // s = sqrt(chi^2_nu / nu) has density 2 (nu/2)^(nu/2) / Gamma(nu/2)
  // s^(nu-1) exp(-nu s^2 / 2); over u = log s one more factor s.
  const double nu = p.nu;
  // Kept as a logarithm so that the power and the gamma function cannot overflow for large nu.
  const double log_constant = log(2.0) + 0.5 * nu * log(0.5 * nu) - lgamma(0.5 * nu);
  const Legendre16& g = legendre();
  // The upper end follows the spread of s, which narrows as nu grows: 13 for nu = 1, about 3.19
  // for nu = 30. At nu = 1 the part below 1e-12 weighs about 8e-13.
  const double from = log(1e-12), to = log(1 + 12 / sqrt(nu));
  const int panels = 96 * refinement;
  const double h = (to - from) / panels;
  double sum = 0;
  for (int k = 0; k < panels; ++k) {
    const double mid = from + (k + 0.5) * h;
    for (int i = 0; i < 16; ++i) {
      const double u = mid + 0.5 * h * g.x[i];
      const double s = exp(u);
      const double density = exp(log_constant + nu * u - 0.5 * nu * s * s);
      // Skips a whole inner integral, 2048 nodes at refinement 1, where its weight is negligible.
      if (density < 1e-300) continue;
      sum += 0.5 * h * g.w[i] * density * normal_probability(p, s, refinement);
    }
  }
  return sum;
}

}  // namespace ormid::honesty
