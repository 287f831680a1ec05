#include "mvt/dist/univariate.h"

#include <math.h>

#include "mvt/dist/univariate_coefficients.h"

namespace ormid {
namespace {

constexpr double kPi = 3.141592653589793;

// Horner's rule from the highest coefficient down; c[0] is the constant term.
template <int Degree>
double horner(const double (&c)[Degree + 1], double x) {
  double s = c[Degree];
  for (int i = Degree - 1; i >= 0; --i) s = s * x + c[i];
  return s;
}

using namespace univariate_coefficients;

}  // namespace

double normal_cdf(double z) {
  const double zabs = z >= 0 ? z : -z;
  double p = 0.0;
  if (!(zabs > 37)) {
    const double expntl = exp(-(zabs * zabs) / 2);
    if (zabs < 7.071067811865475) {
      p = (expntl * horner<6>(kTailNum, zabs)) / horner<7>(kTailDen, zabs);
    } else {
      // Continued fraction, innermost term first. 2.506628274631001 stands
      // for sqrt(2 pi) with exactly these digits.
      const double cf = zabs + 1 / (zabs + 2 / (zabs + 3 / (zabs + 4 / (zabs + 0.65))));
      p = expntl / cf / 2.506628274631001;
    }
  }
  if (z > 0) p = 1 - p;
  return p;
}

double normal_quantile(double p) {
  const double q = (2 * p - 1) / 2;
  if (fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    return (q * horner<7>(kQuantA, r)) / horner<7>(kQuantB, r);
  }
  double r = p <= 1 - p ? p : 1 - p;
  double result = 9;
  if (r > 0) {
    r = sqrt(-log(r));
    if (r <= 5) {
      r = r - 1.6;
      result = horner<7>(kQuantC, r) / horner<7>(kQuantD, r);
    } else {
      r = r - 5;
      result = horner<7>(kQuantE, r) / horner<7>(kQuantF, r);
    }
  }
  if (q < 0) result = -result;
  return result;
}

double student_cdf(int nu, double t) {
  if (nu < 1) return normal_cdf(t);
  // Beyond |t| = 1.3e154, t*t overflows: the closed forms would give 0.5
  // for even nu (t/sqrt(inf) = 0) and not-a-number at an infinite t. The
  // distribution function there is 0 or 1 to double precision, which is
  // also what the odd-nu forms give for a finite such t.
  if (isinf(t * t)) return t > 0 ? 1.0 : 0.0;
  if (nu == 1) return ((atan(t) * 2) / kPi + 1) / 2;
  if (nu == 2) return (t / sqrt(t * t + 2) + 1) / 2;
  const double tt = t * t;
  const double csthe = nu / (nu + tt);
  double polyn = 1;
  for (int j = nu - 2; j >= 2; j -= 2) polyn = ((j - 1) * csthe * polyn) / j + 1;
  double result;
  if (nu % 2 == 1) {
    const double rn = nu;
    const double ts = t / sqrt(rn);
    result = ((atan(ts) + ts * csthe * polyn) * 2 / kPi + 1) / 2;
  } else {
    const double snthe = t / sqrt(nu + tt);
    result = (snthe * polyn + 1) / 2;
  }
  // Rounding far in the lower tail can make the sum slightly negative, and
  // in the upper tail for large nu slightly above 1 (1 + 6.7e-16 at
  // nu = 100000, t = 40).
  if (result < 0) result = 0;
  if (result > 1) result = 1;
  return result;
}

}  // namespace ormid
