#include "mvt/tilted/sequential_form.h"

#include <math.h>

#include "mvt/tilted/log_normal.h"

namespace ormid::tilted {

namespace {

// A conditional variance at or below this (of a unit variance) makes the
// variable dependent on the ones placed before it. Nearly dependent
// variables leave a layer as thin as their conditional deviation in the
// earlier ones, which the points of a pass may all miss: below 1e-6 the
// problem goes elsewhere (the lattice method's own threshold).
constexpr double kDependentVariance = 1e-6;

void swap_doubles(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

// Exchanges variables p and q (p < q) of the working arrays: rows and
// columns of the symmetric matrix, the rows of the factor so far (columns
// below p), the limits and the order.
void exchange(int n, int p, int q, SequentialForm& f, FormScratch& s) {
  double* m = s.matrix;
  for (int k = 0; k < n; ++k) swap_doubles(m[p * n + k], m[q * n + k]);
  for (int k = 0; k < n; ++k) swap_doubles(m[k * n + p], m[k * n + q]);
  for (int k = 0; k < p; ++k) swap_doubles(f.factor[p * n + k], f.factor[q * n + k]);
  swap_doubles(s.lower[p], s.lower[q]);
  swap_doubles(s.upper[p], s.upper[q]);
  const int t = f.order[p];
  f.order[p] = f.order[q];
  f.order[q] = t;
}

}  // namespace

bool build_sequential_form(int n, double nu, const double* lower, const double* upper,
                           const int* infi, const double* corr, SequentialForm& f,
                           FormScratch& s) {
  f.n = n;
  f.nu = nu;
  double* m = s.matrix;
  for (int i = 0; i < n; ++i) {
    m[i * n + i] = 1.0;
    for (int j = 0; j < i; ++j) m[i * n + j] = m[j * n + i] = corr[i * (i - 1) / 2 + j];
    const int code = infi[i];
    s.lower[i] = code >= 1 ? lower[i] : -HUGE_VAL;
    s.upper[i] = (code == 0 || code >= 2) ? upper[i] : HUGE_VAL;
    f.order[i] = i;
  }
  for (int i = 0; i < n * n; ++i) f.factor[i] = 0.0;
  // Constrained variables first, in their given relative order.
  int d = 0;
  for (int i = 0; i < n; ++i) {
    if (s.lower[i] == -HUGE_VAL && s.upper[i] == HUGE_VAL) continue;
    if (i != d) {
      // Rotate i down to position d so the relative order is kept.
      for (int k = i; k > d; --k) exchange(n, k - 1, k, f, s);
    }
    ++d;
  }
  f.d = d;
  for (int i = 0; i < n; ++i) {
    // Choose among the remaining constrained variables the one whose
    // conditional interval, given the expected values so far, is least
    // likely; the unconstrained ones keep their order.
    int best = i;
    double best_mass = HUGE_VAL, best_sd = 0, best_a = 0, best_b = 0;
    const int last = i < d ? d : i + 1;
    for (int j = i; j < last; ++j) {
      double v = m[j * n + j];
      double shift = 0;
      for (int k = 0; k < i; ++k) {
        v -= f.factor[j * n + k] * f.factor[j * n + k];
        shift += f.factor[j * n + k] * s.expected[k];
      }
      if (!(v > kDependentVariance)) continue;
      const double sd = sqrt(v);
      const double a = (s.lower[j] - shift) / sd, b = (s.upper[j] - shift) / sd;
      const double mass = i < d ? log_interval(a, b) : 0.0;
      if (mass < best_mass || best_sd == 0) {
        best = j;
        best_mass = mass;
        best_sd = sd;
        best_a = a;
        best_b = b;
      }
    }
    if (best_sd == 0) {
      if (i < d) return false;
      best_sd = 0;  // an unconstrained dependent variable: a zero column
    }
    if (best != i) exchange(n, i, best, f, s);
    f.factor[i * n + i] = best_sd;
    for (int j = i + 1; j < n; ++j) {
      double v = m[j * n + i];
      for (int k = 0; k < i; ++k) v -= f.factor[j * n + k] * f.factor[i * n + k];
      f.factor[j * n + i] = best_sd > 0 ? v / best_sd : 0.0;
    }
    s.expected[i] = i < d ? density_ratio(best_a, best_mass) - density_ratio(best_b, best_mass)
                          : 0.0;
  }
  for (int k = 0; k < n; ++k) {
    const double dk = f.factor[k * n + k];
    f.diagonal[k] = dk;
    for (int j = 0; j < n; ++j) f.unit[k * n + j] = j < k && dk > 0 ? f.factor[k * n + j] / dk : 0.0;
    f.lower[k] = k < d ? s.lower[k] / dk : -HUGE_VAL;
    f.upper[k] = k < d ? s.upper[k] / dk : HUGE_VAL;
  }
  return true;
}

}  // namespace ormid::tilted
