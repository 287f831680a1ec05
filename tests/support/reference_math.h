// Independent reference values computed in extended precision: adaptive
// Gauss-Legendre quadrature, the normal distribution from erfc, the Student
// t distribution from the regularised incomplete beta function, and
// bivariate orthant probabilities as one-dimensional integrals.
#ifndef ORMID_TESTS_REFERENCE_MATH_H
#define ORMID_TESTS_REFERENCE_MATH_H

#include <cmath>
#include <functional>
#include <initializer_list>

namespace ormid_test {

using Real = long double;

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1], by
// Newton's method on the Legendre polynomial in long double.
template <int N>
struct GaussLegendre {
  Real x[N];
  Real w[N];
  GaussLegendre() {
    const Real pi = 3.141592653589793238462643383279502884L;
    for (int i = 0; i < N; ++i) {
      Real z = std::cos(pi * (i + 0.75L) / (N + 0.5L));
      Real dp = 0;
      for (int it = 0; it < 100; ++it) {
        Real p0 = 1, p1 = z;
        for (int k = 2; k <= N; ++k) {
          const Real p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = N * (z * p1 - p0) / (z * z - 1);
        const Real step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-19L) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
};

inline const GaussLegendre<20>& gauss_legendre_20() {
  static const GaussLegendre<20> rule;
  return rule;
}

inline Real gauss_legendre(const std::function<Real(Real)>& f, Real a, Real b) {
  const auto& g = gauss_legendre_20();
  const Real mid = (a + b) / 2, half = (b - a) / 2;
  Real s = 0;
  for (int i = 0; i < 20; ++i) s += g.w[i] * f(mid + half * g.x[i]);
  return s * half;
}

// Adaptive bisection until the two halves agree with the whole to `tol`
// (or to the rounding level of the whole in long double).
inline Real integrate_piece(const std::function<Real(Real)>& f, Real a, Real b, Real whole,
                            Real tol, int depth) {
  const Real mid = (a + b) / 2;
  const Real left = gauss_legendre(f, a, mid);
  const Real right = gauss_legendre(f, mid, b);
  const Real diff = std::fabs(left + right - whole);
  if (depth >= 30 || diff <= tol || diff <= 1e-18L * std::fabs(whole)) return left + right;
  return integrate_piece(f, a, mid, left, tol, depth + 1) +
         integrate_piece(f, mid, b, right, tol, depth + 1);
}

inline Real integrate(const std::function<Real(Real)>& f, Real a, Real b, Real tol = 1e-19L) {
  return integrate_piece(f, a, b, gauss_legendre(f, a, b), tol, 0);
}

inline Real normal_cdf_ref(Real z) { return 0.5L * std::erfc(-z / std::sqrt(2.0L)); }

inline Real normal_pdf_ref(Real z) {
  return std::exp(-z * z / 2) / std::sqrt(2 * 3.141592653589793238462643383279502884L);
}

// Regularised incomplete beta I_x(a, b) by Lentz's continued fraction.
inline Real incomplete_beta_ref(Real a, Real b, Real x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1 - incomplete_beta_ref(b, a, 1 - x);
  const Real front =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
               b * std::log1p(-x)) / a;
  const Real tiny = 1e-4000L;
  Real f = 1, c = 1, d = 0;
  for (int i = 0; i <= 2000; ++i) {
    const int m = i / 2;
    Real num;
    if (i == 0) {
      num = 1;
    } else if (i % 2 == 0) {
      num = (m * (b - m) * x) / ((a + 2 * m - 1) * (a + 2 * m));
    } else {
      num = -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1));
    }
    d = 1 + num * d;
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    c = 1 + num / c;
    if (std::fabs(c) < tiny) c = tiny;
    const Real cd = c * d;
    f *= cd;
    if (std::fabs(1 - cd) < 1e-20L) break;
  }
  return front * (f - 1);
}

// P(T <= t) for Student t with nu > 0 degrees of freedom.
inline Real t_cdf_ref(Real nu, Real t) {
  const Real tail = 0.5L * incomplete_beta_ref(nu / 2, 0.5L, nu / (nu + t * t));
  return t > 0 ? 1 - tail : tail;
}

inline Real t_pdf_ref(Real nu, Real t) {
  const Real pi = 3.141592653589793238462643383279502884L;
  return std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2) -
                  (nu + 1) / 2 * std::log1p(t * t / nu)) /
         std::sqrt(nu * pi);
}

// Integral of f over [a, inf), split at the given points (those above a)
// so that a sharp transition never hides between quadrature nodes; the
// last piece maps [0, 1) onto [c, inf).
inline Real integrate_to_infinity(const std::function<Real(Real)>& f, Real a,
                                  std::initializer_list<Real> breaks, Real tol) {
  Real sum = 0, from = a;
  for (Real b : breaks) {
    if (b > from) {
      sum += integrate(f, from, b, tol);
      from = b;
    }
  }
  auto g = [&](Real u) {
    if (u >= 1) return Real(0);
    return f(from + u / (1 - u)) / ((1 - u) * (1 - u));
  };
  return sum + integrate(g, 0, 1, tol);
}

// P(X > h, Y > k) for standard normals with correlation |r| < 1, as the
// integral over x > h of phi(x) P(Y > k | x). For r near +-1 the
// conditional probability steps at x = k/r over a width s/|r|.
inline Real bvn_upper_ref(Real h, Real k, Real r) {
  const Real s = std::sqrt((1 - r) * (1 + r));
  auto f = [&](Real x) { return normal_pdf_ref(x) * normal_cdf_ref((r * x - k) / s); };
  if (r == 0) return integrate_to_infinity(f, h, {}, 1e-19L);
  const Real x0 = k / r, w = s / std::fabs(r);
  return integrate_to_infinity(
      f, h, {x0 - 64 * w, x0 - 8 * w, x0 - w, x0, x0 + w, x0 + 8 * w, x0 + 64 * w}, 1e-19L);
}

// P(X <= h, Y <= k) for the standard bivariate t with nu degrees of freedom
// and |r| < 1: given X = x, Y - r x is t with nu + 1 degrees of freedom
// scaled by sqrt((nu + x^2)(1 - r^2)/(nu + 1)). Integrated over -X >= -h.
inline Real bvt_lower_ref(Real nu, Real h, Real k, Real r) {
  auto f = [&](Real y) {
    const Real x = -y;
    const Real scale = std::sqrt((nu + x * x) * (1 - r) * (1 + r) / (nu + 1));
    return t_pdf_ref(nu, x) * t_cdf_ref(nu + 1, (k - r * x) / scale);
  };
  if (r == 0) return integrate_to_infinity(f, -h, {}, 1e-19L);
  const Real y0 = -k / r;
  const Real w = std::sqrt((nu + k * k / (r * r)) * (1 - r) * (1 + r) / (nu + 1)) / std::fabs(r);
  return integrate_to_infinity(
      f, -h, {y0 - 64 * w, y0 - 8 * w, y0 - w, y0, y0 + w, y0 + 8 * w, y0 + 64 * w}, 1e-19L);
}

}  // namespace ormid_test

#endif
