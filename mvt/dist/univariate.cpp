#include "mvt/dist/univariate.h"

#include <math.h>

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

// Rational approximation of the normal tail below 10/sqrt(2).
constexpr double kTailNum[7] = {220.2068679123761,  221.2135961699311,  112.0792914978709,
                                33.912866078383,    6.37396220353165,   0.7003830644436881,
                                0.03526249659989109};
constexpr double kTailDen[8] = {440.4137358247522, 793.8265125199484, 637.3336333788311,
                                296.5642487796737, 86.78073220294608, 16.06417757920695,
                                1.755667163182642, 0.08838834764831845};

// Rational approximations of the normal quantile: central region (A/B),
// intermediate tail (C/D) and far tail (E/F).
constexpr double kQuantA[8] = {3.3871328727963665, 133.14166789178438, 1971.5909503065513,
                               13731.69376550946,  45921.95393154987,  67265.7709270087,
                               33430.57558358813,  2509.0809287301227};
constexpr double kQuantB[8] = {1.0,                42.31333070160091,  687.1870074920579,
                               5394.196021424751,  21213.794301586597, 39307.89580009271,
                               28729.085735721943, 5226.495278852854};
constexpr double kQuantC[8] = {1.4234371107496835,   4.630337846156546,   5.769497221460691,
                               3.6478483247632045,   1.2704582524523684,  0.2417807251774506,
                               0.022723844989269184, 0.0007745450142783414};
constexpr double kQuantD[8] = {1.0,                   2.053191626637759,     1.6763848301838038,
                               0.6897673349851,       0.14810397642748008,   0.015198666563616457,
                               0.0005475938084995345, 1.0507500716444169e-09};
constexpr double kQuantE[8] = {6.657904643501103,     5.463784911164114,      1.7848265399172913,
                               0.29656057182850487,   0.026532189526576124,   0.0012426609473880784,
                               2.7115555687434876e-05, 2.0103343992922881e-07};
constexpr double kQuantF[8] = {1.0,                    0.599832206555888,     0.1369298809227358,
                               0.014875361290850615,   0.0007868691311456133, 1.8463183175100548e-05,
                               1.421511758316446e-07,  2.0442631033899397e-15};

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
