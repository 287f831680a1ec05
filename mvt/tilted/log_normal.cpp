#include "mvt/tilted/log_normal.h"

#include <math.h>

#include "mvt/dist/univariate.h"

namespace ormid::tilted {

namespace {

// Below this, erfc(-x / sqrt 2) is close to the smallest normal double;
// the asymptotic series is used instead (its first omitted term is below
// 1e-14 relative there).
constexpr double kSeriesBelow = -37.0;


// Phi(x) for x no lower than kSeriesBelow (relative accuracy of erfc).
double cdf(double x) { return 0.5 * erfc(-x * M_SQRT1_2); }

// log(1 - exp(d)) for d < 0 without cancellation.
double log_one_minus_exp(double d) { return d > -M_LN2 ? log(-expm1(d)) : log1p(-exp(d)); }

// Below kSeriesBelow Phi(x) = phi(x)/(-x) * S(1/x^2) with
// S(t) = 1 - t + 3t^2 - 15t^3 + 105t^4 - 945t^5 + 10395t^6; 1 - S(t) is
// formed term by term.
double series_s(double t) {
  return 1 + t * (-1 + t * (3 + t * (-15 + t * (105 + t * (-945 + t * 10395)))));
}
double series_one_minus_s(double t) {
  return t * (1 + t * (-3 + t * (15 + t * (-105 + t * (945 - t * 10395)))));
}

// log Phi(x) for x < kSeriesBelow.
double log_cdf_series(double x) {
  return log_density(x) - log(-x) + log(series_s(1.0 / (x * x)));
}

}  // namespace

double tilt_log(double x) {
  if (x >= kSeriesBelow) return 0.5 * x * x + log_cdf(x);
  return -kLogSqrtTwoPi - log(-x) + log(series_s(1.0 / (x * x)));
}

double tilt_slope(double x) {
  if (x >= kSeriesBelow) return x + exp(log_density(x) - log_cdf(x));
  // With m = -x, Phi(x) = phi(x) S / m, so x + phi/Phi = m (1 - S) / S.
  const double t = 1.0 / (x * x);
  return -x * series_one_minus_s(t) / series_s(t);
}

double tilt_curve(double x) {
  if (x >= kSeriesBelow) {
    const double h = exp(log_density(x) - log_cdf(x));
    return 1 - h * tilt_slope(x);
  }
  // h (x + h) = m^2 (1 - S) / S^2 with m = -x.
  const double t = 1.0 / (x * x), s = series_s(t);
  return (s * s - series_one_minus_s(t) / t) / (s * s);
}

double upper_tail_offset(double a, double u) {
  if (a < -kSeriesBelow) return -a + truncated_inverse(a, HUGE_VAL, log_cdf(-a), u);
  // log Q(a + D) - log Q(a) = -(a D + D^2/2) - log(1 + D/a) + log S(.) - log S(.)
  // = log(1 - u), solved by Newton steps from the exponential approximation.
  const double target = log1p(-u);
  const double sa = log(series_s(1.0 / (a * a)));
  double dd = -target / a;
  for (int k = 0; k < 8; ++k) {
    const double b = a + dd;
    const double f = -(a * dd + 0.5 * dd * dd) - log1p(dd / a) + log(series_s(1.0 / (b * b))) -
                     sa - target;
    const double slope = -b - 1.0 / b;
    const double next = dd - f / slope;
    if (!(next >= 0)) break;
    if (fabs(next - dd) <= 1e-15 * dd) {
      dd = next;
      break;
    }
    dd = next;
  }
  return dd;
}

double log_cdf(double x) {
  if (x != x) return x;
  if (x > 0) return log1p(-cdf(-x));
  if (x >= kSeriesBelow) return log(cdf(x));
  if (x == -HUGE_VAL) return -HUGE_VAL;
  return log_cdf_series(x);
}

double log_interval(double a, double b) {
  if (!(a < b)) return -HUGE_VAL;
  // The side away from the centre: reflect so that a + b <= 0.
  if (a + b > 0) {
    const double t = a;
    a = -b;
    b = -t;
  }
  if (b <= 0 && a >= -2) {
    // Near the centre the difference of two error functions keeps the
    // digits of a short interval that the difference of log Phi loses.
    return log(0.5 * (erf(-a * M_SQRT1_2) - erf(-b * M_SQRT1_2)));
  }
  if (b <= 0) {
    const double lb = log_cdf(b);
    if (a == -HUGE_VAL) return lb;
    return lb + log_one_minus_exp(log_cdf(a) - lb);
  }
  // a < 0 < b: two positive halves, no cancellation even for a short interval.
  return log(0.5 * (erf(b * M_SQRT1_2) + erf(-a * M_SQRT1_2)));
}

double log_cdf_inverse(double lp) {
  if (!(lp < 0)) return lp == 0 ? HUGE_VAL : __builtin_nan("");
  if (lp == -HUGE_VAL) return -HUGE_VAL;
  if (lp > -M_LN2) return -normal_quantile(-expm1(lp));
  if (lp > -690) return normal_quantile(exp(lp));
  // Far tail: solve the leading terms of log Phi(x) = lp, then Newton on
  // the concave log Phi (which converges monotonically from either side).
  double x = -sqrt(-2 * lp);
  for (int k = 0; k < 3; ++k) x = -sqrt(-2 * (lp + log(-x) + kLogSqrtTwoPi));
  for (int k = 0; k < 3; ++k) {
    const double f = log_cdf(x);
    x -= (f - lp) / exp(log_density(x) - f);
  }
  return x;
}

double truncated_inverse(double a, double b, double log_mass, double u) {
  double z;
  if (a == -HUGE_VAL && b == HUGE_VAL) {
    z = normal_quantile(u);
  } else if (a + b > 0) {
    // Upper side: -z is the truncated variable of [-b, -a] at 1 - u.
    return -truncated_inverse(-b, -a, log_mass, 1 - u);
  } else if (b <= 0) {
    // Both limits in the lower tail: log Phi(z) = log(Phi(a) + u mass).
    const double lu = log(u) + log_mass;
    double target = lu;
    if (a != -HUGE_VAL) {
      const double la = log_cdf(a);
      target = la > lu ? la + log1p(exp(lu - la)) : lu + log1p(exp(la - lu));
    }
    z = log_cdf_inverse(target);
  } else {
    // a < 0 < b: from whichever tail the point lies in, then one Newton
    // step on Phi(z) - 1/2 = erf(z / sqrt 2) / 2, which resolves points of
    // a short interval around 0 that Phi(z) near 1/2 cannot.
    const double mass = exp(log_mass);
    const double p = cdf(a) + u * mass;
    z = p <= 0.5 ? normal_quantile(p) : -normal_quantile(cdf(-b) + (1 - u) * mass);
    const double centred = u * mass - 0.5 * erf(-a * M_SQRT1_2);  // Phi(z) - 1/2
    z -= (0.5 * erf(z * M_SQRT1_2) - centred) / exp(log_density(z));
  }
  if (z < a) z = a;
  if (z > b) z = b;
  return z;
}

double density_ratio(double x, double log_mass) {
  if (x == HUGE_VAL || x == -HUGE_VAL) return 0.0;
  return exp(log_density(x) - log_mass);
}

}  // namespace ormid::tilted
