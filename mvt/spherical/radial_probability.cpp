#include "mvt/spherical/radial_probability.h"

#include <math.h>

#include "mvt/classic/t_functions.h"

namespace ormid::spherical {
namespace {

// tcon for nu: the constant of the odd-dimension closed form.
double odd_dimension_constant(int nu) {
  double tcon = (nu % 2 != 0) ? 1 / 3.141592653589793 : 0.5;
  for (int i = nu - 2; i >= 1; i -= 2) tcon = (i + 1) * tcon / i;
  return tcon;
}

}  // namespace

double radial_cdf(RadialCache& cache, int m, int nu, double t) {
  if (nu < 1) return NAN;
  if (!(t > 0)) return 0;
  // Beyond sqrt(DBL_MAX) the missing mass is below 1e-150 for every m and
  // nu, and the formulas below would form inf/inf.
  if (isinf(t * t)) return 1;
  if (m <= 1) return 2 * classic::t_cdf(nu, t) - 1;
  if (m == 2) return 1 - 1 / pow(sqrt(1 + t * t / nu), nu);

  const double rr = t * t / nu;
  // A radius whose square underflows has probability below t^3, which is 0
  // in double precision; the formulas below would form 0/0.
  if (rr == 0) return 0;
  const double rt = rr / (1 + rr);
  double pf = 1;
  // nu + i - 2 in double: exact, and free of integer overflow for any nu.
  for (int i = m - 2; i >= 2; i -= 2) pf = pf * rt * (static_cast<double>(nu) + (i - 2)) / i + 1;
  pf = pow(sqrt(rt / rr), nu) * pf;
  if (m % 2 == 0) return 1 - pf;

  if (nu != cache.nuold) {
    cache.nuold = nu;
    cache.tcon = odd_dimension_constant(nu);
  }
  return 2 * (classic::t_cdf(nu, t) - cache.tcon * sqrt(rt) * pf) - 1;
}

double line_probability(RadialCache& cache, int m, int nu, const double* a, const double* b,
                        const int* infi, const double* direction) {
  // The admissible interval [cmn, cmx] of r; a side no limit bounds stays
  // infinite.
  double cmn = -INFINITY;
  double cmx = INFINITY;
  for (int i = 0; i < m; ++i) {
    const double y = direction[i];
    if (y > 0) {
      if (infi[i] != 1 && b[i] / y < cmx) cmx = b[i] / y;
      if (infi[i] != 0 && a[i] / y > cmn) cmn = a[i] / y;
    } else {
      if (infi[i] != 1 && b[i] / y > cmn) cmn = b[i] / y;
      if (infi[i] != 0 && a[i] / y < cmx) cmx = a[i] / y;
    }
  }
  if (!(cmn < cmx)) return 0;
  if (cmn >= 0) return radial_cdf(cache, m, nu, cmx) - radial_cdf(cache, m, nu, cmn);
  if (cmx >= 0) return radial_cdf(cache, m, nu, -cmn) + radial_cdf(cache, m, nu, cmx);
  return radial_cdf(cache, m, nu, -cmn) - radial_cdf(cache, m, nu, -cmx);
}

}  // namespace ormid::spherical
