// Radau and Lobatto rules: one Gauss rule of the density multiplied by the
// factor that vanishes at the fixed nodes, reweighted, plus closed-form
// weights of the fixed nodes.
#include <stdint.h>

#include "quad/gauss_engine.h"
#include "quad/parameter_check.h"
#include "quad/rules.h"

namespace ormid::quad {

void radau_jacobi(int n, double alf, double bet, double* x, double* w, double* w0) {
  gauss_check(alf);
  gauss_check(bet);
  if (n < 0) return;
  const double a = 1.0 + alf;
  jacobi(n, a, bet, x, w);
  // Mean of u under the requested density.
  const double r = a / ((1.0 + a) + bet);
  for (int i = 0; i < n; ++i) w[i] = (r / x[i]) * w[i];
  if (n == 0) {
    *w0 = 1.0;
    return;
  }
  const double m = (static_cast<double>(n) + 1.0) + alf;
  double end = (1.0 + bet) / ((m + bet) * m);
  for (int64_t k = 2; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    end = (dk * (dk + bet)) / ((dk + alf) * ((dk + alf) + bet)) * end;
  }
  *w0 = end;
}

void lobatto_jacobi(int n, double alf, double bet, double* x, double* w, double* w0,
                    double* w1) {
  gauss_check(alf);
  gauss_check(bet);
  if (n < 0) return;
  const double A = 1.0 + alf;
  const double B = 1.0 + bet;
  gauss_master(n, A, B, 0, x, w);
  // Mean of u (1 - u) under the requested density; with u = t / (1 + t),
  // (1 + t)^2 / t = 1 / (u (1 - u)).
  const double r = A * B / ((A + B) * ((1.0 + A) + B));
  for (int i = 0; i < n; ++i) {
    const double s = 1.0 + x[i];
    w[i] = ((r * (s * s)) / x[i]) * w[i];
    x[i] = x[i] / s;
  }
  double left = B / (A + B);
  double right = A / (A + B);
  for (int64_t k = 1; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    left = (dk * (dk + B)) / ((dk + A) * ((dk + A) + B)) * left;
    right = (dk * (dk + A)) / ((dk + B) * ((dk + B) + A)) * right;
  }
  *w0 = left;
  *w1 = right;
}

void radau_laguerre(int n, double alf, double* x, double* w, double* w0) {
  gauss_check(alf);
  if (n < 0) return;
  const double a = 1.0 + alf;
  laguerre(n, a, x, w);
  // a is the mean of x under the requested density.
  for (int i = 0; i < n; ++i) w[i] = (a / x[i]) * w[i];
  double end = 1.0;
  for (int64_t k = 1; k <= n; ++k) {
    const double dk = static_cast<double>(k);
    end = (dk / ((dk + 1.0) + alf)) * end;
  }
  *w0 = end;
}

}  // namespace ormid::quad
