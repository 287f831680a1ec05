#include "mvt/tails/incomplete_beta.h"

#include <float.h>
#include <math.h>

namespace ormid::tails {
namespace {

constexpr double kLogSqrt2Pi = 0.91893853320467274178;

// log Gamma(z) - ((z - 1/2) log z - z + log sqrt(2 pi)) for z >= 10: the
// remainder of Stirling's series, below 1e-16 after these terms.
double stirling_remainder(double z) {
  const double r = 1.0 / z;
  const double r2 = r * r;
  return r * (1.0 / 12 +
              r2 * (-1.0 / 360 +
                    r2 * (1.0 / 1260 +
                          r2 * (-1.0 / 1680 +
                                r2 * (1.0 / 1188 + r2 * (-691.0 / 360360 + r2 * (1.0 / 156)))))));
}

double log_gamma(double z) {
  int sign;
  return lgamma_r(z, &sign);  // reentrant: no shared sign variable
}

// Modified Lentz evaluation of the continued fraction of I_x(a, b) for
// x < (a + 1) / (a + b + 2), where it converges fast; y = 1 - x.
double beta_fraction(double a, double b, double x, double y) {
  const double tiny = 1e-300;
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  // 1 - (a + b) x / (a + 1), formed from y: near x = 1 with a large the
  // subtraction would cancel.
  double d = (1 - b + qab * y) / qap;
  if (fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 2000000; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (fabs(del - 1) <= DBL_EPSILON) break;
  }
  return h;
}

// log of 1 - e^v for v <= 0, accurate on both sides of v = -log 2.
double log1m_exp(double v) {
  if (v == -HUGE_VAL) return 0.0;
  return v > -M_LN2 ? log(-expm1(v)) : log1p(-exp(v));
}

}  // namespace

double log_beta(double a, double b) {
  if (a < b) {
    const double t = a;
    a = b;
    b = t;
  }
  // a >= b from here.
  if (b >= 10) {
    const double s = a + b;
    return kLogSqrt2Pi - (a - 0.5) * log1p(b / a) - (b - 0.5) * log1p(a / b) - 0.5 * log(s) +
           stirling_remainder(a) + stirling_remainder(b) - stirling_remainder(s);
  }
  if (a >= 10) {
    // log Gamma(a) - log Gamma(a + b) from Stirling's series of both.
    const double s = a + b;
    const double difference = -((a - 0.5) * log1p(b / a) + b * log(s) - b +
                                stirling_remainder(s) - stirling_remainder(a));
    return log_gamma(b) + difference;
  }
  return log_gamma(a) + log_gamma(b) - log_gamma(a + b);
}

LogBetaPair log_incomplete_beta(double a, double b, double log_x, double log_y) {
  return log_incomplete_beta(a, b, log_x, log_y, log_beta(a, b));
}

LogBetaPair log_incomplete_beta(double a, double b, double log_x, double log_y,
                                double log_beta_ab) {
  LogBetaPair out;
  if (log_x == -HUGE_VAL) {
    out.lower = -HUGE_VAL;
    out.upper = 0.0;
    return out;
  }
  if (log_y == -HUGE_VAL) {
    out.lower = 0.0;
    out.upper = -HUGE_VAL;
    return out;
  }
  const double x = exp(log_x);
  const double y = exp(log_y);
  const double front = a * log_x + b * log_y - log_beta_ab;
  if (x < (a + 1) / (a + b + 2)) {
    out.lower = front - log(a) + log(beta_fraction(a, b, x, y));
    out.upper = log1m_exp(out.lower);
  } else {
    out.upper = front - log(b) + log(beta_fraction(b, a, y, x));
    out.lower = log1m_exp(out.upper);
  }
  return out;
}

}  // namespace ormid::tails
