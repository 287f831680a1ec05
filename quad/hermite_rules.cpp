// Generalised Hermite rules through y = x^2: on x > 0 the Hermite density is
// half the gamma density with parameter (alf - 1) / 2, so each positive node
// is the root of a Laguerre (even n) or Radau-Laguerre (odd n) node and
// carries half its weight; its mirror image carries the other half.
#include <math.h>

#include "quad/parameter_check.h"
#include "quad/rules.h"

namespace ormid::quad {
namespace {

void take_square_roots(int m, double* x, double* w) {
  for (int i = 0; i < m; ++i) {
    w[i] = w[i] / 2.0;
    x[i] = sqrt(x[i]);
  }
}

}  // namespace

void even_hermite(int n, double alf, double* x, double* w) {
  gauss_check(alf);
  if (n < 0) return;
  const int m = n / 2;
  laguerre(m, (alf - 1.0) / 2.0, x, w);
  take_square_roots(m, x, w);
}

void odd_hermite(int n, double alf, double* x, double* w, double* w0) {
  gauss_check(alf);
  if (n < 0) return;
  const int m = n / 2;
  // *w0 stays whole: it is the weight of the single node 0.
  radau_laguerre(m, (alf - 1.0) / 2.0, x, w, w0);
  take_square_roots(m, x, w);
}

void hermite(int n, double alf, double* x, double* w) {
  if (n < 0) {
    // The same check as for n >= 0, and nothing written: a negative odd n
    // would otherwise address storage before the arrays.
    gauss_check(alf);
    return;
  }
  const int m = n / 2;
  if (n % 2 == 0) {
    even_hermite(n, alf, x + m, w + m);
  } else {
    odd_hermite(n, alf, x + m + 1, w + m + 1, &w[m]);
    x[m] = 0.0;
  }
  for (int i = 0; i < m; ++i) {
    x[i] = -x[n - 1 - i];
    w[i] = w[n - 1 - i];
  }
}

}  // namespace ormid::quad
