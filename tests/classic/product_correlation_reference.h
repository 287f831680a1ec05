// Independent reference for multivariate t rectangle probabilities whose
// correlations have product form R(i, j) = l(i) l(j), |l(i)| < 1.
//
// With X = Z / S, S = sqrt(W / nu), W chi-square with nu degrees of freedom,
// and Z(i) = l(i) Z0 + sqrt(1 - l(i)^2) E(i) (Z0, E independent standard
// normals), the variables are conditionally independent given (S, Z0):
//
//   P(a <= X <= b) = int_0^inf f_S(s) int phi(z) prod_i
//       [Phi((b(i) s - l(i) z) / r(i)) - Phi((a(i) s - l(i) z) / r(i))] dz ds,
//
// r(i) = sqrt(1 - l(i)^2). Both integrals are done by composite
// Gauss-Legendre rules, accurate to about 1e-12 for the problems of the
// tests.
#ifndef ORMID_TESTS_CLASSIC_PRODUCT_CORRELATION_REFERENCE_H
#define ORMID_TESTS_CLASSIC_PRODUCT_CORRELATION_REFERENCE_H

#include <math.h>

#include <vector>

namespace ormid_test {

struct ProductProblem {
  int nu;
  std::vector<double> l;       // correlation factors
  std::vector<double> lower;   // read where the code is 1 or 2
  std::vector<double> upper;   // read where the code is 0 or 2
  std::vector<int> infi;       // infinity codes

  int n() const { return static_cast<int>(l.size()); }
  // Packed strictly lower correlations, row by row.
  std::vector<double> corr() const {
    std::vector<double> c;
    for (int i = 1; i < n(); ++i)
      for (int j = 0; j < i; ++j) c.push_back(l[i] * l[j]);
    return c;
  }
};

// Nodes and weights of the Gauss-Legendre rule of order n on [-1, 1].
inline void legendre_rule(int n, std::vector<double>* x, std::vector<double>* w) {
  x->assign(n, 0);
  w->assign(n, 0);
  for (int i = 0; i < n; ++i) {
    double z = cos(M_PI * (i + 0.75) / (n + 0.5));
    double dp = 1;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (fabs(dz) < 1e-16) break;
    }
    (*x)[i] = z;
    (*w)[i] = 2 / ((1 - z * z) * dp * dp);
  }
}

// Composite rule: `panels` panels of the order-`order` rule on [lo, hi].
inline void composite_rule(double lo, double hi, int panels, int order, std::vector<double>* x,
                           std::vector<double>* w) {
  std::vector<double> gx, gw;
  legendre_rule(order, &gx, &gw);
  x->clear();
  w->clear();
  const double h = (hi - lo) / panels;
  for (int p = 0; p < panels; ++p) {
    const double mid = lo + (p + 0.5) * h;
    for (int k = 0; k < order; ++k) {
      x->push_back(mid + gx[k] * h / 2);
      w->push_back(gw[k] * h / 2);
    }
  }
}

// P(lower <= Z <= upper) for a standard normal Z, without cancellation in
// either tail.
inline double normal_interval(double lo, double hi) {
  if (lo >= hi) return 0;
  if (lo >= 0) return 0.5 * (erfc(lo / M_SQRT2) - erfc(hi / M_SQRT2));
  if (hi <= 0) return 0.5 * (erfc(-hi / M_SQRT2) - erfc(-lo / M_SQRT2));
  return 1 - 0.5 * erfc(-lo / M_SQRT2) - 0.5 * erfc(hi / M_SQRT2);
}

inline double product_t_probability(const ProductProblem& p) {
  const double nu = p.nu;
  const double smax = sqrt((nu + 20 * sqrt(2 * nu) + 80) / nu);
  std::vector<double> sx, sw, zx, zw;
  composite_rule(0, smax, 40, 16, &sx, &sw);
  composite_rule(-9, 9, 24, 16, &zx, &zw);
  // log of the density of S: 2 (nu/2)^(nu/2) / Gamma(nu/2) s^(nu-1) e^(-nu s^2/2).
  const double log_c = log(2.0) + (nu / 2) * log(nu / 2) - lgamma(nu / 2);
  double total = 0;
  for (size_t a = 0; a < sx.size(); ++a) {
    const double s = sx[a];
    const double fs = exp(log_c + (nu - 1) * log(s) - nu * s * s / 2);
    double inner = 0;
    for (size_t b = 0; b < zx.size(); ++b) {
      const double z = zx[b];
      double prod = exp(-z * z / 2) / sqrt(2 * M_PI);
      for (int i = 0; i < p.n() && prod > 0; ++i) {
        if (p.infi[i] < 0) continue;
        const double r = sqrt(1 - p.l[i] * p.l[i]);
        const double lo = p.infi[i] == 0 ? -INFINITY : (p.lower[i] * s - p.l[i] * z) / r;
        const double hi = p.infi[i] == 1 ? INFINITY : (p.upper[i] * s - p.l[i] * z) / r;
        prod *= normal_interval(lo, hi);
      }
      inner += zw[b] * prod;
    }
    total += sw[a] * fs * inner;
  }
  return total;
}

}  // namespace ormid_test

#endif
