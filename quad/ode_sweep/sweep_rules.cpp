#include "quad/ode_sweep/sweep_rules.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "quad/ode_sweep/start_values.h"
#include "quad/ode_sweep/zero_sweep.h"

namespace ormid::quad::sweep {
namespace {

// Sweeps shorter than this are not worth their start-up.
constexpr int kFewestZeros = 24;

struct CompensatedSum {
  double sum = 0, carry = 0;
  void add(double v) {
    const double y = v - carry;
    const double t = sum + y;
    carry = (t - sum) - y;
    sum = t;
  }
};

// w[i] holds the logarithm of an unnormalised weight (to lo[i] more, when
// lo is given); on return the weights themselves, summing to mass.
void finish_weights(int n, double* w, const double* lo, double mass) {
  double top = -HUGE_VAL;
  for (int i = 0; i < n; ++i)
    if (w[i] > top) top = w[i];
  // An integer offset keeps w[i] - top exact for the weights that matter.
  top = floor(top);
  CompensatedSum total;
  for (int i = 0; i < n; ++i) {
    w[i] = exp(w[i] - top) * (1.0 + (lo ? lo[i] : 0.0));
    total.add(w[i]);
  }
  const double scale = mass / total.sum;
  for (int i = 0; i < n; ++i) {
    const double v = w[i] * scale;
    w[i] = v < DBL_MIN ? 0.0 : v;
  }
}

bool increasing_within(int n, const double* x, double lo, double hi) {
  double last = lo;
  for (int i = 0; i < n; ++i) {
    if (!(x[i] > last)) return false;
    last = x[i];
  }
  return last < hi;
}

// ---- beta density: the Jacobi equation in normal form on (0, 1) ----
// v = u^((a+1)/2) (1-u)^((b+1)/2) P_n(u) solves
//   4u^2(1-u)^2 v'' + [4 lam u(1-u) + (1-a^2)(1-u)^2 + (1-b^2)u^2] v = 0,
// lam = n(n+a+b+1) + (a+1)(b+1)/2.
Equation jacobi_equation(int n, double a, double b) {
  const double dn = n;
  const double lam = dn * (dn + a + b + 1) + 0.5 * (a + 1) * (b + 1);
  const double ca = 1 - a * a, cb = 1 - b * b;
  return {{0, 0, 4, -8, 4}, {ca, 4 * lam - 2 * ca, (cb + ca) - 4 * lam}, 0.0, 1.0};
}

double log_beta_density(Sum2 u, double a, double b) {
  const double lu = log(u.hi) + u.lo / u.hi;
  const double l1u = log1p(-u.hi) - u.lo / (1 - u.hi);
  return a * lu + b * l1u;
}

// Zeros 0 .. last (counted from u = 0) of the degree-n polynomial of
// u^a (1-u)^b, with their normal-form slopes, swept from next to u = 0.
template <class Emit>
bool jacobi_from_left(int n, double a, double b, int last, Emit&& emit) {
  const Equation e = jacobi_equation(n, a, b);
  const double u = jacobi_start_point(n, a, b);
  const StartValue sv = jacobi_near_zero(n, a, b, u);
  if (!(sv.p > 0)) return false;
  const double d0 = sv.dp + 0.5 * sv.p * ((a + 1) / u - (b + 1) / (1 - u));
  return sweep_zeros<4>(e, Sum2{u, 0.0}, sv.p, d0, +1, last + 1, emit);
}

// Nodes of the polynomial of u^a (1-u)^b, weights of the density
// u^wa (1-u)^wb / (polynomial factor) summing to mass. Each half of the
// nodes is swept from its own end of the interval (the right half as the
// left half of the mirrored rule, so that 1 - u keeps its relative
// accuracy); the two meet at node n/2, which both compute and which fixes
// the ratio of their weight scales.
bool jacobi_rule(int n, double a, double b, double wa, double wb, double mass, double* x,
                 double* w) {
  if (n < kFewestZeros) return false;
  const int m = n / 2;
  if (!jacobi_from_left(n, a, b, m, [&](int i, Sum2 u, double d) {
        x[i] = u.hi;
        w[i] = log_beta_density(u, wa, wb) - 2 * log(fabs(d));
      }))
    return false;
  const double left_node = x[m], left_log = w[m];
  if (!jacobi_from_left(n, b, a, n - 1 - m, [&](int j, Sum2 y, double d) {
        const int i = n - 1 - j;
        const Sum2 u = add(two_sum(1.0, -y.hi), -y.lo);
        x[i] = u.hi;
        w[i] = log_beta_density(y, wb, wa) - 2 * log(fabs(d));
      }))
    return false;
  // Both halves must have found the same meeting node: a zero skipped on
  // either side would put them a whole spacing apart.
  if (!(fabs(x[m] - left_node) <= 1e-12 * left_node)) return false;
  const double shift = left_log - w[m];
  x[m] = left_node;
  for (int i = m; i < n; ++i) w[i] += shift;
  if (!increasing_within(n, x, 0.0, 1.0)) return false;
  finish_weights(n, w, nullptr, mass);
  return true;
}

// ---- gamma density: the Laguerre equation in normal form on (0, inf) ----
// v = x^((a+1)/2) e^(-x/2) L_n^(a)(x) solves
//   4x^2 v'' + [(1-a^2) + 2(2n+a+1)x - x^2] v = 0.
Equation laguerre_equation(int n, double a) {
  const double dn = n;
  return {{0, 0, 4, 0, 0}, {1 - a * a, 2 * (2 * dn + a + 1), -1}, 0.0, HUGE_VAL};
}

// Nodes of L_n^(a), weights of x^wa e^-x / (polynomial factor) summing to
// mass; swept from next to x = 0.
bool laguerre_rule(int n, double a, double wa, double mass, double* x, double* w) {
  if (n < kFewestZeros) return false;
  const Equation e = laguerre_equation(n, a);
  const double s = laguerre_start_point(n, a);
  const StartValue sv = laguerre_near_zero(n, a, s);
  if (!(sv.p > 0)) return false;
  double* lo = static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(n)));
  if (!lo) return false;
  // log(x^wa e^-x / v'^2) as hi + lo: e^-x is the factor that spans the
  // whole range of the weights, so -x enters exactly.
  auto store = [&](int i, Sum2 z, double d) {
    x[i] = z.hi;
    const Sum2 g = two_sum(-z.hi, (wa * (log(z.hi) + z.lo / z.hi) - z.lo) - 2 * log(fabs(d)));
    w[i] = g.hi;
    lo[i] = g.lo;
  };
  const double d0 = sv.dp + 0.5 * sv.p * ((a + 1) / s - 1);
  const bool ok = sweep_zeros<2>(e, Sum2{s, 0.0}, sv.p, d0, +1, n, store) &&
                  increasing_within(n, x, 0.0, HUGE_VAL);
  if (ok) finish_weights(n, w, lo, mass);
  free(lo);
  return ok;
}

double radau_laguerre_end(int n, double alf) {
  double end = 1.0;
  for (int64_t k = 1; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    end = (dk / ((dk + 1.0) + alf)) * end;
  }
  return end;
}

void take_square_roots(int m, double* x, double* w) {
  for (int i = 0; i < m; ++i) {
    const double half = w[i] / 2.0;
    w[i] = half < DBL_MIN ? 0.0 : half;
    x[i] = sqrt(x[i]);
  }
}

void mirror(int n, double* x, double* w) {
  for (int i = 0; i < n / 2; ++i) {
    x[i] = -x[n - 1 - i];
    w[i] = w[n - 1 - i];
  }
}

// ---- Hermite density e^(-x^2): the Hermite functions v = e^(-x^2/2) H_n
// solve v'' + (2n+1-x^2) v = 0, with no singular point: one sweep from 0.
bool plain_hermite(int n, double* x, double* w) {
  const int m = n / 2;
  const bool odd = n % 2 != 0;
  double* xp = x + (odd ? m + 1 : m);
  double* wp = w + (odd ? m + 1 : m);
  const Equation e{{1, 0, 0, 0, 0}, {2.0 * n + 1, 0, -1}, -HUGE_VAL, HUGE_VAL};
  // Unnormalised weights e^(-x^2) / v'^2; where e^(-x^2) nears the end of
  // the double range, its logarithm instead (negative, so told apart).
  if (!sweep_zeros<0>(e, Sum2{0.0, 0.0}, odd ? 0.0 : 1.0, odd ? 1.0 : 0.0, +1, m,
                      [&](int i, Sum2 z, double d) {
                        xp[i] = z.hi;
                        const Sum2 sq = exact_square(z.hi);
                        const double low = sq.lo + 2 * z.hi * z.lo;
                        if (sq.hi < 700)
                          wp[i] = exp(-sq.hi) * (1 - low) / (d * d);
                        else
                          wp[i] = -((sq.hi + low) + 2 * log(fabs(d)));
                      }))
    return false;
  if (!increasing_within(m, xp, 0.0, HUGE_VAL)) return false;
  CompensatedSum half;
  for (int i = 0; i < m; ++i)
    if (wp[i] > 0) half.add(wp[i]);
  // v'(0) = 1 for odd n: the weight of the node 0 is 1 / 1^2.
  const double total = 2 * half.sum + (odd ? 1.0 : 0.0);
  const double log_total = log(total);
  for (int i = 0; i < m; ++i) {
    const double v = wp[i] > 0 ? wp[i] / total : exp(wp[i] - log_total);
    wp[i] = v < DBL_MIN ? 0.0 : v;
  }
  if (odd) {
    x[m] = 0.0;
    w[m] = 1.0 / total;
  }
  mirror(n, x, w);
  return true;
}

}  // namespace

bool jacobi(int n, double alf, double bet, double* x, double* w) {
  return jacobi_rule(n, alf, bet, alf, bet, 1.0, x, w);
}

bool laguerre(int n, double alf, double* x, double* w) {
  return laguerre_rule(n, alf, alf, 1.0, x, w);
}

// The Radau and Lobatto rules: the Gauss rule of the density times the
// factor that vanishes at the fixed nodes, whose weights divided by that
// factor are the free weights; the fixed nodes' weights in closed form.
bool radau_jacobi(int n, double alf, double bet, double* x, double* w, double* w0) {
  const double m = (static_cast<double>(n) + 1.0) + alf;
  double end = (1.0 + bet) / ((m + bet) * m);
  for (int64_t k = 2; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    end = (dk * (dk + bet)) / ((dk + alf) * ((dk + alf) + bet)) * end;
  }
  if (!jacobi_rule(n, alf + 1, bet, alf, bet, 1.0 - end, x, w)) return false;
  *w0 = end < DBL_MIN ? 0.0 : end;
  return true;
}

bool lobatto_jacobi(int n, double alf, double bet, double* x, double* w, double* w0,
                    double* w1) {
  const double A = 1.0 + alf;
  const double B = 1.0 + bet;
  double left = B / (A + B);
  double right = A / (A + B);
  for (int64_t k = 1; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    left = (dk * (dk + B)) / ((dk + A) * ((dk + A) + B)) * left;
    right = (dk * (dk + A)) / ((dk + B) * ((dk + B) + A)) * right;
  }
  if (!jacobi_rule(n, A, B, alf, bet, (1.0 - left) - right, x, w)) return false;
  *w0 = left < DBL_MIN ? 0.0 : left;
  *w1 = right < DBL_MIN ? 0.0 : right;
  return true;
}

bool radau_laguerre(int n, double alf, double* x, double* w, double* w0) {
  const double end = radau_laguerre_end(n, alf);
  if (!laguerre_rule(n, alf + 1, alf, 1.0 - end, x, w)) return false;
  *w0 = end < DBL_MIN ? 0.0 : end;
  return true;
}

// Generalised Hermite rules through y = x^2, as the recurrence engine
// builds them: on x > 0 the density is half the gamma density with
// parameter (alf - 1)/2; odd n adds the node 0 through the Radau rule.
bool hermite(int n, double alf, double* x, double* w) {
  if (alf == 0) return plain_hermite(n, x, w);
  const int m = n / 2;
  const double a = (alf - 1.0) / 2.0;
  if (n % 2 == 0) {
    if (!laguerre(m, a, x + m, w + m)) return false;
    take_square_roots(m, x + m, w + m);
  } else {
    if (!radau_laguerre(m, a, x + m + 1, w + m + 1, &w[m])) return false;
    take_square_roots(m, x + m + 1, w + m + 1);
    x[m] = 0.0;
  }
  mirror(n, x, w);
  return true;
}

}  // namespace ormid::quad::sweep
