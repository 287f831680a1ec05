// Independent checks of Gauss rules in extended precision: the orthonormal
// polynomials of each density from its textbook three-term recurrence,
// Newton's method on them, and Christoffel numbers for the weights.
#ifndef ORMID_TESTS_QUAD_REFERENCE_RULES_H
#define ORMID_TESTS_QUAD_REFERENCE_RULES_H

#include <cmath>
#include <vector>

namespace quad_reference {

using Real = long double;

// Monic recurrence pi_{k+1} = (x - alpha_k) pi_k - beta_k pi_{k-1} of a
// probability density (beta_0 = 1, the mass).
struct Recurrence {
  std::vector<Real> alpha;
  std::vector<Real> beta;
};

// Gamma density x^alf e^-x / Gamma(alf+1).
inline Recurrence gamma_recurrence(int size, Real alf) {
  Recurrence r;
  for (int k = 0; k < size; ++k) {
    r.alpha.push_back(2 * k + alf + 1);
    r.beta.push_back(k == 0 ? 1 : k * (k + alf));
  }
  return r;
}

// Beta density u^alf (1-u)^bet / B(alf+1, bet+1) on (0, 1): the Jacobi
// recurrence on (-1, 1) for (1-x)^bet (1+x)^alf, mapped by u = (1+x)/2.
inline Recurrence beta_recurrence(int size, Real alf, Real bet) {
  const Real a = bet;
  const Real b = alf;
  Recurrence r;
  for (int k = 0; k < size; ++k) {
    const Real s = 2 * k + a + b;
    const Real centre = k == 0 ? (b - a) / (a + b + 2) : (b * b - a * a) / (s * (s + 2));
    Real spread = 1;
    if (k == 1) {
      spread = 4 * (1 + a) * (1 + b) / ((2 + a + b) * (2 + a + b) * (3 + a + b));
    } else if (k > 1) {
      spread = 4 * k * (k + a) * (k + b) * (k + a + b) / (s * s * (s + 1) * (s - 1));
    }
    r.alpha.push_back((1 + centre) / 2);
    r.beta.push_back(k == 0 ? 1 : spread / 4);
  }
  return r;
}

// Generalised Hermite density |x|^alf e^(-x^2) / Gamma((alf+1)/2).
inline Recurrence hermite_recurrence(int size, Real alf) {
  Recurrence r;
  for (int k = 0; k < size; ++k) {
    r.alpha.push_back(0);
    r.beta.push_back(k == 0 ? 1 : (k % 2 == 0 ? Real(k) / 2 : (k + alf) / 2));
  }
  return r;
}

// Orthonormal polynomials p_0 .. p_{count-1} at x (needs count - 1
// recurrence steps, so rec must hold at least count entries).
inline void orthonormal(const Recurrence& rec, int count, Real x, std::vector<Real>& p) {
  p.assign(count, 0);
  p[0] = 1;
  if (count > 1) p[1] = (x - rec.alpha[0]) / std::sqrt(rec.beta[1]);
  for (int k = 1; k + 1 < count; ++k) {
    p[k + 1] = ((x - rec.alpha[k]) * p[k] - std::sqrt(rec.beta[k]) * p[k - 1]) /
               std::sqrt(rec.beta[k + 1]);
  }
}

// Value and derivative of the orthonormal p_n at x.
inline void value_and_slope(const Recurrence& rec, int n, Real x, Real& value, Real& slope) {
  Real p_prev = 0, p = 1, d_prev = 0, d = 0;
  for (int k = 0; k < n; ++k) {
    const Real root_next = std::sqrt(rec.beta[k + 1]);
    const Real root_this = k == 0 ? 0 : std::sqrt(rec.beta[k]);
    const Real p_next = ((x - rec.alpha[k]) * p - root_this * p_prev) / root_next;
    const Real d_next = (p + (x - rec.alpha[k]) * d - root_this * d_prev) / root_next;
    p_prev = p;
    p = p_next;
    d_prev = d;
    d = d_next;
  }
  value = p;
  slope = d;
}

// Radau polynomial with fixed node a: p_{n+1}(x) p_n(a) - p_n(x) p_{n+1}(a).
inline void radau_value_and_slope(const Recurrence& rec, int n, Real a, Real x, Real& value,
                                  Real& slope) {
  Real pn_a, dn_a, pm_a, dm_a, pn, dn, pm, dm;
  value_and_slope(rec, n, a, pn_a, dn_a);
  value_and_slope(rec, n + 1, a, pm_a, dm_a);
  value_and_slope(rec, n, x, pn, dn);
  value_and_slope(rec, n + 1, x, pm, dm);
  value = pm * pn_a - pn * pm_a;
  slope = dm * pn_a - dn * pm_a;
}

// The zero of f (value, slope) nearest to the start, by Newton's method.
template <class F>
Real newton(F f, Real start) {
  Real x = start;
  for (int i = 0; i < 60; ++i) {
    Real v, s;
    f(x, v, s);
    const Real step = v / s;
    x -= step;
    if (std::fabs(step) <= 1e-19L * std::fabs(x)) break;
  }
  return x;
}

// Christoffel number 1 / sum_{k < count} p_k(x)^2.
inline Real christoffel(const Recurrence& rec, int count, Real x) {
  std::vector<Real> p;
  orthonormal(rec, count, x, p);
  Real sum = 0;
  for (Real v : p) sum += v * v;
  return 1 / sum;
}

}  // namespace quad_reference

#endif
