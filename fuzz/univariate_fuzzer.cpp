// Univariate functions of the multivariate libraries: normal and t
// distribution functions and quantiles, the t density and its reciprocal,
// the radial distribution function and the chi quantile.
#include <math.h>

#include "fuzz/fuzz_input.h"
#include "ormid/distributions.h"
#include "ormid/classic.h"
#include "ormid/lattice.h"
#include "ormid/spherical.h"

using ormid_fuzz::Input;
using ormid_fuzz::is_nan;
using ormid_fuzz::require;

namespace {

// A probability, to rounding.
bool in_unit(double p) { return p >= -1e-12 && p <= 1 + 1e-12; }

// A distribution function F at points a and b (nu < 1: the normal): in
// [0, 1], not decreasing, and F(-a) = 1 - F(a) to the rounding of its
// closed forms (about nu/2 terms).
void check_distribution_function(double fa, double fb, double a, double b, int nu) {
  require(fa >= 0 && fa <= 1, "distribution function outside [0, 1]", a, fa, nu);
  const double slack = 4e-16 + (nu > 0 ? 2e-17 * nu : 0);
  if (a < b) require(fb >= fa - slack, "distribution function decreased", a, b, fa, fb);
  if (a > b) require(fa >= fb - slack, "distribution function decreased", a, b, fa, fb);
  double minus = -a;
  const double f_minus = nu == 0 ? mvphi_(&minus) : mvstdt_(&nu, &minus);
  if (nu != 0 && nu < 1) return;  // the normal again, through mvstdt_
  require(fabs(fa + f_minus - 1) <= slack, "distribution function not symmetric", a, fa, f_minus, nu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  while (!in.empty()) {
    const uint8_t which = in.byte() % 10;
    double a = in.value();
    double b = in.value();
    int nu = ormid_fuzz::folded_degrees_of_freedom(in.value());
    switch (which) {
      case 0: {
        const double p = mvphi_(&a);
        if (!is_nan(a) && !is_nan(b)) check_distribution_function(p, mvphi_(&b), a, b, 0);
        break;
      }
      case 1: {
        const double z = mvphnv_(&a);
        if (!is_nan(a)) require(!is_nan(z) && fabs(z) <= 40, "mvphnv_ not a finite quantile", a, z);
        // The quantile inverts the distribution function (accurate to about
        // 1e-8 relative in the tails) from 1e-299 on; below, it is beyond
        // -37 where the distribution function is 0.
        if (a >= 1e-299 && a < 1) {
          double quantile = z;
          const double back = mvphi_(&quantile);
          const double tail = fmin(a, 1 - a);
          require(fabs(back - a) <= (2e-8 + 1e-15 * z * z) * tail + 4e-16,
                  "mvphnv_ does not invert mvphi_", a, z, back);
        }
        break;
      }
      case 2: {
        const double p = mvstdt_(&nu, &a);
        if (!is_nan(a) && !is_nan(b)) check_distribution_function(p, mvstdt_(&nu, &b), a, b, nu);
        break;
      }
      case 3: {
        const double s = d_sign(&a, &b);
        if (!is_nan(a)) require(fabs(s) == fabs(a), "d_sign changed the magnitude", a, s);
        break;
      }
      case 4: {
        const double z = phinv_(&a);
        if (!is_nan(a)) require(!is_nan(z), "phinv_ not a number", a, z);
        break;
      }
      case 5: {
        if (nu < 1) nu = 1 - nu % 7;  // outside the domain the results have no meaning
        const double t = stdinv_(&nu, &a);
        if (!is_nan(a)) require(!is_nan(t), "stdinv_ not a number", a, t);
        break;
      }
      case 6: {
        const double r = stdjac_(&nu, &a);
        if (nu >= 1 && !is_nan(a)) require(!(r < 0), "stdjac_ negative", a, r);
        break;
      }
      case 7: {
        int m = ormid_fuzz::as_int(b);
        if (m > 1000) m = 1000 + m % 100;
        const double p = sphnct_(&m, &nu, &a);
        // The odd-dimension constant is a product of about nu/2 factors, so
        // the result rounds to within about 1e-15 * nu of [0, 1].
        const double slack = 1e-12 + 1e-15 * nu;
        if (nu >= 1 && m <= 60)
          require(p >= -slack && p <= 1 + slack, "sphnct_ outside [0, 1]", a, p, m, nu);
        break;
      }
      case 8: {
        const double d = mvtdns_(&nu, &a);
        if (!is_nan(a) && nu >= 0) require(!(d < 0), "mvtdns_ negative", a, d);
        break;
      }
      case 9: {
        const double r = mvchnv_(&nu, &a);
        // Tail probabilities within 1e-8 of 0 or 1 leave the quantile's
        // correction steps to underflow at large nu (noted, not checked).
        if (nu >= 1 && a >= 1e-8 && a <= 1 - 1e-8) require(!is_nan(r) && r >= 0, "mvchnv_ not a radius", a, r, nu);
        double lo = 0, hi = 0;
        int code = ormid_fuzz::as_int(b);
        mvlims_(&a, &b, &code, &lo, &hi);
        if (!is_nan(a) && !is_nan(b)) require(lo <= hi && in_unit(lo) && in_unit(hi), "mvlims_ bounds", lo, hi);
        break;
      }
    }
  }
  return 0;
}
