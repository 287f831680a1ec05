#include "mvt/lattice/chi_quantile.h"

#include <math.h>
#include <stdint.h>

#include "mvt/dist/univariate.h"

namespace ormid::lattice {

double chi_quantile_correction(double lkn, int nu, double p, double r) {
  const double rr = r * r;
  // pf is the truncated series of exp(rr/2) (even nu) or its odd analogue.
  // The plain recurrence stands whenever it fits in a double; only when pf
  // (or, for odd nu, the product taken in its logarithm) overflows, as it
  // does for large nu, is it redone as pf * exp(log_scale).
  double pf = 1.0;
  double log_scale = 0.0;
  for (int64_t i = static_cast<int64_t>(nu) - 2; i >= 2; i -= 2) pf = (rr * pf) / i + 1.0;
  if (isinf(pf) || (nu % 2 != 0 && isinf(0.7978845608028654 * r * pf))) {
    pf = 1.0;
    double one = 1.0;
    for (int64_t i = static_cast<int64_t>(nu) - 2; i >= 2; i -= 2) {
      pf = (rr * pf) / i + one;
      if (pf > 1e300) {
        pf = pf * 1e-300;
        log_scale = log_scale + 690.7755278982137;  // 300 log(10)
        one = exp(-log_scale);
      }
    }
  }
  double df;
  if (nu % 2 == 0) {
    df = p - exp(log(pf) + log_scale - rr / 2.0);
  } else {
    df = (p - 2.0 * normal_cdf(-r)) - exp(log(0.7978845608028654 * r * pf) + log_scale - rr / 2.0);
  }
  df = df / exp(lkn + (nu - 1.0) * log(r) - rr / 2.0);
  return r - df * (1.0 - df * (r - (nu - 1.0) / r) / 2.0);
}

double chi_upper_quantile(ChiCache& cache, int nu, double p) {
  if (nu <= 1) return -normal_quantile(p / 2.0);
  if (!(p < 1.0)) return 0.0;
  if (nu == 2) return sqrt(-2.0 * log(p));
  if (nu != cache.no) {
    cache.no = nu;
    cache.lkn = 0.0;
    for (int i = nu - 2; i >= 2; i -= 2) cache.lkn = cache.lkn - log(static_cast<double>(i));
    if (nu % 2 == 1) cache.lkn = cache.lkn + -0.22579135264472744;
  }
  const double lkn = cache.lkn;
  double r;
  if (nu >= -5.0 * log(1.0 - p) / 4.0) {
    const double t = 2.0 / (9.0 * nu);
    const double u = -normal_quantile(p) * sqrt(t) + 1.0 - t;
    r = nu * (u * (u * u));
    if (r > 2.0 * nu + 6.0) r = 2.0 * (lkn - log(p)) + (nu - 2.0) * log(r);
  } else {
    r = exp((log((1.0 - p) * nu) - lkn) * 2.0 / nu);
  }
  r = sqrt(r);
  double ro = r;
  r = chi_quantile_correction(lkn, nu, p, r);
  if (fabs(r - ro) > 1e-6) {
    ro = r;
    r = chi_quantile_correction(lkn, nu, p, r);
    if (fabs(r - ro) > 1e-6) r = chi_quantile_correction(lkn, nu, p, r);
  }
  return r;
}

}  // namespace ormid::lattice
