// Independent values for rectangle probabilities whose correlations have
// product form R(i, j) = l(i) l(j), |l(i)| < 1. With X(i) = l(i) Z +
// s(i) E(i), Z and E(i) independent standard normals, s(i) = sqrt(1 -
// l(i)^2), the variables are independent given Z:
//   P = int phi(z) prod_i [Phi((hi(i) - dl(i) - l(i) z)/s(i)) -
//                          Phi((lo(i) - dl(i) - l(i) z)/s(i))] dz
// in the normal case; in the t case the limits are first multiplied by
// u/sqrt(nu) and the result is integrated against the chi density of u.
// Both integrals are composite 20-point Gauss-Legendre rules, the chi one
// in log u, so that the small radial scales where t tail probabilities
// live are resolved; interval probabilities come from erfc without
// cancellation in either tail.
#ifndef ORMID_TESTS_LATTICE_PRODUCT_REFERENCE_H
#define ORMID_TESTS_LATTICE_PRODUCT_REFERENCE_H

#include <cmath>
#include <vector>

namespace ormid_test {

struct ProductProblem {
  int n = 0, nu = 0;
  std::vector<double> lower, upper, dl, l;
  std::vector<int> infi;
  std::vector<double> corr() const {
    std::vector<double> c;
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) c.push_back(l[i] * l[j]);
    return c;
  }
};

// 20-point Gauss-Legendre nodes and weights on [-1, 1].
struct LegendreRule {
  double x[20], w[20];
  LegendreRule() {
    for (int i = 0; i < 20; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / 20.5), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = z;
        for (int k = 2; k <= 20; ++k) {
          const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = 20 * (z * p1 - p0) / (z * z - 1);
        const double step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
};

template <class F>
double composite_legendre(F&& f, double a, double b, int panels) {
  static const LegendreRule rule;
  const double h = (b - a) / panels;
  double sum = 0;
  for (int p = 0; p < panels; ++p) {
    const double mid = a + (p + 0.5) * h;
    double s = 0;
    for (int i = 0; i < 20; ++i) s += rule.w[i] * f(mid + 0.5 * h * rule.x[i]);
    sum += s * 0.5 * h;
  }
  return sum;
}

// P(lo <= Z <= hi) for a standard normal Z.
inline double normal_interval(double lo, double hi) {
  if (!(lo < hi)) return 0;
  if (lo >= 0) return 0.5 * (std::erfc(lo / M_SQRT2) - std::erfc(hi / M_SQRT2));
  if (hi <= 0) return 0.5 * (std::erfc(-hi / M_SQRT2) - std::erfc(-lo / M_SQRT2));
  return 1 - 0.5 * std::erfc(-lo / M_SQRT2) - 0.5 * std::erfc(hi / M_SQRT2);
}

// The normal probability of the problem with the limits scaled by `scale`.
inline double product_normal(const ProductProblem& p, double scale) {
  auto f = [&](double z) {
    double prod = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    for (int i = 0; i < p.n && prod > 0; ++i) {
      if (p.infi[i] < 0) continue;
      const double s = std::sqrt(1 - p.l[i] * p.l[i]);
      const double hi = p.infi[i] == 1 ? INFINITY : (scale * p.upper[i] - p.dl[i] - p.l[i] * z) / s;
      const double lo = p.infi[i] == 0 ? -INFINITY : (scale * p.lower[i] - p.dl[i] - p.l[i] * z) / s;
      prod *= normal_interval(lo, hi);
    }
    return prod;
  };
  return composite_legendre(f, -10.0, 10.0, 60);
}

inline double product_reference(const ProductProblem& p) {
  if (p.nu < 1) return product_normal(p, 1.0);
  const double nu = p.nu;
  const double log_norm = (1 - nu / 2) * std::log(2.0) - std::lgamma(nu / 2);
  // u f(u) at u = e^t: the chi density is negligible beyond sqrt(nu) + 10,
  // and below e^-23 it holds less than e^(-23 nu) of the mass.
  auto g = [&](double t) {
    const double u = std::exp(t);
    return std::exp(log_norm + nu * t - u * u / 2) * product_normal(p, u / std::sqrt(nu));
  };
  return composite_legendre(g, -23.0, std::log(std::sqrt(nu) + 10.0), 48);
}

}  // namespace ormid_test

#endif
