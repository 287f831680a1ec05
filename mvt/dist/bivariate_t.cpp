#include <math.h>

#include "mvt/dist/bivariate.h"

namespace ormid {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

double sign_transfer(double a, double b) {
  const double x = a >= 0 ? a : -a;
  return b >= 0 ? x : -x;
}

namespace {

// d^2 / (d^2 + ors (nu + e^2)), in [0, 1]. When d is so small that its
// square underflows and ors is 0 (|r| = 1), the quotient would be 0/0; it
// is then exactly 1. When the denominator overflows while d^2 does not
// (|d| or |e| from about 9.5e153 to 1.3e154, where d^2 + e^2 passes the
// largest double), the plain quotient is a wrong 0 (it made the even
// series give -0.25 at h = k = -1e154); the ratio is then formed with d
// and e divided by the larger of them. Everywhere else the plain quotient
// stands as it is; where d^2 itself overflows it is not-a-number, and the
// caller recomputes with bounded limits.
double squared_ratio(double d, double ors, int nu, double e) {
  const double dd = d * d;
  const double denominator = dd + ors * (nu + e * e);
  if (denominator == 0 && d != 0) return 1;
  if (isinf(denominator) && !isinf(dd) && !isinf(e)) {
    const double m = fmax(fabs(d), fabs(e));
    const double ds = d / m;
    const double es = e / m;
    return (ds * ds) / (ds * ds + ors * (nu / m / m + es * es));
  }
  return dd / denominator;
}

// h / sqrt((nu + h*h) * 16), the leading factor of the even series. Where
// the product overflows (|h| from about 3.4e153) it is formed as
// h / (4 sqrt(nu + h*h)), and where h*h overflows it is +-1/4 to double
// precision; the plain quotient would be 0 there.
double even_leading_factor(int nu, double h) {
  const double rest = nu + h * h;
  const double product = rest * 16;
  if (!isinf(product) || isinf(h)) return h / sqrt(product);
  if (!isinf(rest)) return h / (sqrt(rest) * 4);
  return h > 0 ? 0.25 : -0.25;
}

// The closed-form term of the odd series, an angle as a fraction of a full
// turn in [0, 1). A negative angle wraps to 1 + angle; one above -1e-15 is
// taken as rounding of a value near 0 and kept, unless h > 0, k > 0 and
// h*k > nu: then both terms of the first argument of atan2 are positive
// products with no cancellation, the angle is certainly negative and the
// value near 1 (P close to 1 for limits beyond about 1e14). Where a product
// overflows (h*k*max(|h|, |k|) or (h*k)^2 beyond the largest double) atan2
// of infinities would give a wrong finite angle; the result is then
// not-a-number, which the caller recomputes with bounded limits.
double odd_leading_term(int nu, double snu, double h, double k, double r, double ors) {
  const double qhrk = sqrt((h * h + k * k) - 2 * r * h * k + nu * ors);
  const double hkrn = h * k + r * nu;
  const double hkn = h * k - nu;
  const double hpk = h + k;
  const double y = -snu * (hkn * qhrk + hpk * hkrn);
  const double x = hkn * hkrn - nu * hpk * qhrk;
  if (isinf(y) || isinf(x)) return NAN;
  double bvt = atan2(y, x) / kTwoPi;
  if (bvt < -1e-15 || (bvt < 0 && h > 0 && k > 0 && h * k > nu)) bvt = 1 + bvt;
  return bvt;
}

// Exact finite series for integer nu. The two ratios xnhk and xnkh lie in
// [0, 1]; where |r| = 1 and h = r*k their formula is 0/0 and both are taken
// as 0, which gives the univariate t probability of h for r = 1 and 0 for
// r = -1 at every nu.
double lower_orthant(int nu, double h, double k, double r) {
  const double snu = sqrt(static_cast<double>(nu));
  const double ors = 1 - r * r;
  const double hrk = h - r * k;
  const double krh = k - r * h;
  double xnhk = 0;
  double xnkh = 0;
  if (fabs(hrk) + ors > 0) {
    xnhk = squared_ratio(hrk, ors, nu, k);
    xnkh = squared_ratio(krh, ors, nu, h);
  }
  const int hs = sign_transfer(1, h - r * k) > 0 ? 1 : -1;
  const int ks = sign_transfer(1, k - r * h) > 0 ? 1 : -1;
  double bvt;
  if (nu % 2 == 0) {
    bvt = atan2(sqrt(ors), -r) / kTwoPi;
    double gmph = even_leading_factor(nu, h);
    double gmpk = even_leading_factor(nu, k);
    double btnckh = atan2(sqrt(xnkh), sqrt(1 - xnkh)) * 2 / kPi;
    double btpdkh = sqrt(xnkh * (1 - xnkh)) * 2 / kPi;
    double btnchk = atan2(sqrt(xnhk), sqrt(1 - xnhk)) * 2 / kPi;
    double btpdhk = sqrt(xnhk * (1 - xnhk)) * 2 / kPi;
    for (int j = 1; j <= nu / 2; ++j) {
      const double j2 = 2.0 * j;
      bvt = gmph * (ks * btnckh + 1) + bvt;
      bvt = gmpk * (hs * btnchk + 1) + bvt;
      btnckh = btpdkh + btnckh;
      btpdkh = j2 * btpdkh * (1 - xnkh) / (j2 + 1);
      btnchk = btpdhk + btnchk;
      btpdhk = j2 * btpdhk * (1 - xnhk) / (j2 + 1);
      gmph = gmph * (j2 - 1) / (j2 * (h * h / nu + 1));
      gmpk = gmpk * (j2 - 1) / (j2 * (k * k / nu + 1));
    }
  } else {
    bvt = odd_leading_term(nu, snu, h, k, r, ors);
    double gmph = h / (kTwoPi * snu * (h * h / nu + 1));
    double gmpk = k / (kTwoPi * snu * (k * k / nu + 1));
    double btnckh = sqrt(xnkh);
    double btpdkh = btnckh;
    double btnchk = sqrt(xnhk);
    double btpdhk = btnchk;
    for (int j = 1; j <= (nu - 1) / 2; ++j) {
      const double j2 = 2.0 * j;
      bvt = gmph * (ks * btnckh + 1) + bvt;
      bvt = gmpk * (hs * btnchk + 1) + bvt;
      btpdkh = (j2 - 1) * btpdkh * (1 - xnkh) / j2;
      btnckh = btpdkh + btnckh;
      btpdhk = (j2 - 1) * btpdhk * (1 - xnhk) / j2;
      btnchk = btpdhk + btnchk;
      gmph = j2 * gmph / ((j2 + 1) * (h * h / nu + 1));
      gmpk = j2 * gmpk / ((j2 + 1) * (k * k / nu + 1));
    }
    // r = -1 makes T2 = -T1, so the probability is 0 when h + k < 0. The
    // series' terms of size 1 cancel there to the rounding of 0 (below
    // 1e-14), but at some limits (h = -1, k = 0.999, one in about 10^5 of
    // random pairs) the cancellation fails and the sum comes out near 1.
    if (r == -1 && h + k < 0 && fabs(bvt) > 1e-12) bvt = 0;
  }
  return bvt;
}

// Beyond 1e50 in magnitude the t probability moves by less than 1e-50, but
// an infinite limit (or one whose square overflows) makes the ratios inf/inf
// and the result not-a-number.
double bounded_t_limit(double v) {
  constexpr double kFar = 1e50;
  if (v > kFar) return kFar;
  if (v < -kFar) return -kFar;
  return v;
}

}  // namespace

// Every result of the series stays as it is; only a not-a-number from
// inputs that are numbers is recomputed with the limits bounded.
double bvt_lower_orthant(int nu, double h, double k, double r) {
  const double p = lower_orthant(nu, h, k, r);
  if (p == p || h != h || k != k || r != r) return p;
  return lower_orthant(nu, bounded_t_limit(h), bounded_t_limit(k), r);
}

}  // namespace ormid
