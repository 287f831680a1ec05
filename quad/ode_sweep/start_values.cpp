#include "quad/ode_sweep/start_values.h"

#include <math.h>

namespace ormid::quad::sweep {
namespace {

// sum_k t_k and sum_k k t_k / u for t_0 = 1, t_(k+1) = t_k (k - n) (k + c) u
// / ((k + 1) (k + 1 + a)); at the start points (k + c) u (n - k) stays
// well below (k + 1)(k + 1 + a), so the terms fall off geometrically.
StartValue hypergeometric(int n, double c, double a, double u, bool confluent) {
  double term = 1.0, sum = 1.0, slope = 0.0;
  for (int k = 0; k < n; ++k) {
    const double dk = k;
    const double grow = confluent ? 1.0 : dk + c;
    term *= (dk - n) * grow * u / ((dk + 1) * (dk + 1 + a));
    sum += term;
    slope += (dk + 1) * term;
    if (fabs(term) * (dk + 2) < 1e-20 * fabs(sum)) break;
  }
  return {sum, slope / u};
}

}  // namespace

double laguerre_start_point(int n, double a) { return 0.25 * (a + 1) / (n + 0.5 * (a + 1)); }

double jacobi_start_point(int n, double a, double b) {
  const double big_n = n + 0.5 * (a + b + 1);
  return 0.25 * (a + 1) / (big_n * big_n);
}

StartValue laguerre_near_zero(int n, double a, double x) {
  return hypergeometric(n, 0.0, a, x, true);
}

StartValue jacobi_near_zero(int n, double a, double b, double u) {
  return hypergeometric(n, n + a + b + 1, a, u, false);
}

}  // namespace ormid::quad::sweep
