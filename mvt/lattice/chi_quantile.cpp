#include "mvt/lattice/chi_quantile.h"

#include <math.h>
#include <stdint.h>

#include "mvt/dist/univariate.h"

namespace ormid::lattice {

namespace {

struct PlainCorrection {
  double gap;   // p - Q(r) as the series forms it
  double next;  // the corrected estimate
};

// The correction as the series gives it: a Newton step with a second-order
// term on p - Q(r), Q the upper tail.
PlainCorrection plain_correction(double lkn, int nu, double p, double r) {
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
  const double gap = df;
  df = df / exp(lkn + (nu - 1.0) * log(r) - rr / 2.0);
  return {gap, r - df * (1.0 - df * (r - (nu - 1.0) / r) / 2.0)};
}

// log P(chi_nu <= r) and log P(chi_nu > r), from the series of the lower
// tail below its mode and the continued fraction of the upper tail above,
// both written in terms of the chi density exp(lkn + (nu-1) log r - r^2/2):
//   P = (r f(r) / nu) * sum_k x^k / ((a+1)...(a+k)),
//   Q = (r f(r) / 2) * 1/(x+1-a- 1(1-a)/(x+3-a- 2(2-a)/(x+5-a- ...))),
// with a = nu/2 and x = r^2/2. The smaller tail is formed directly; the
// larger one as log(1 - smaller), which loses nothing.
struct ChiTails {
  double log_lower;
  double log_upper;
  double log_density;
};

ChiTails chi_tails(double lkn, double nu, double r) {
  if (!(r > 0.0)) return {-HUGE_VAL, 0.0, -HUGE_VAL};
  const double a = nu / 2.0;
  const double x = r * r / 2.0;
  const double log_density = lkn + (nu - 1.0) * log(r) - x;
  ChiTails t;
  t.log_density = log_density;
  if (x < a + 1.0) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 1000000 && term > sum * 1e-17; ++k) {
      term = term * x / (a + k);
      sum = sum + term;
    }
    t.log_lower = log_density + log(r) - log(nu) + log(sum);
    t.log_upper = log1p(-exp(t.log_lower));
  } else {
    // Modified Lentz evaluation of the continued fraction.
    const double tiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000000; ++i) {
      const double an = -i * (i - a);
      b = b + 2.0;
      d = an * d + b;
      if (fabs(d) < tiny) d = tiny;
      c = b + an / c;
      if (fabs(c) < tiny) c = tiny;
      d = 1.0 / d;
      const double step = d * c;
      h = h * step;
      if (fabs(step - 1.0) < 1e-16) break;
    }
    t.log_upper = log_density + log(r) - 0.6931471805599453 + log(h);
    t.log_lower = log1p(-exp(t.log_upper));
  }
  return t;
}

// The safeguard of the exported correction. For large nu far in the lower
// tail the series' p - Q(r) is lost in rounding (the exponent of Q is a
// difference of numbers of size r^2/2 and the series a sum of nu/2 terms)
// while the density that divides it is tiny: from an r that was already
// the root (311.2656901 for nu = 100000, 1 - p = 1e-12) the plain step went
// to 186.6. The difference is therefore checked against the smaller tail
// of chi_tails, accurate to the rounding of lkn and of the exponent:
//   - where the plain difference agrees with it (to half its size, or
//     within that rounding), the plain result stands, bit for bit: so it
//     does for every ordinary problem;
//   - otherwise, where the accurate difference is within its rounding of
//     0, r is the root and stays;
//   - otherwise one Newton step on the accurate difference.
// Steps of at most 1e-10 r are left as the series gives them.
double safeguarded_correction(double lkn, int nu, double p, double r, const PlainCorrection& c) {
  if (!(p > 0.0 && p < 1.0) || !(r > 0.0 && r < HUGE_VAL) || nu < 1) return c.next;
  if (fabs(c.next - r) <= 1e-10 * r) return c.next;
  const ChiTails t = chi_tails(lkn, nu, r);
  // p - Q(r) from the smaller tail: Q = 1 - lower, and 1 - p is exact for
  // p above 1/2.
  const bool upper = p <= 0.5;
  const double tail = exp(upper ? t.log_upper : t.log_lower);
  const double gap = upper ? p - tail : tail - (1.0 - p);
  const double scale = upper ? p : 1.0 - p;
  const double rounding = 8.0 * 2.220446049250313e-16 *
                          (fabs(lkn) + (nu - 1.0) * fabs(log(r)) + r * r / 2.0 + 16.0) * scale;
  if (fabs(c.gap - gap) <= 0.5 * fabs(gap) + rounding) return c.next;
  if (fabs(gap) <= rounding) return r;
  return r - gap / exp(t.log_density);
}

// The quantile by Newton steps on the logarithm of the smaller tail, kept
// inside a bracket that every step narrows; a step that would leave the
// bracket is replaced by bisection. Used where the plain iteration does not
// settle: far in either tail, where its starting value or its correction
// loses all digits.
double bracketed_chi_quantile(double lkn, double nu, double p) {
  // The upper tail is matched for p <= 1/2, the lower tail (1 - p, exact
  // there) above.
  const bool upper = p <= 0.5;
  const double target = upper ? log(p) : log(1.0 - p);
  // miss(r) > 0 when r lies below the quantile.
  auto miss = [&](double r, double* slope) {
    const ChiTails t = chi_tails(lkn, nu, r);
    if (upper) {
      *slope = -exp(t.log_density - t.log_upper);
      return t.log_upper - target;
    }
    *slope = exp(t.log_density - t.log_lower);
    return target - t.log_lower;
  };
  double lo = 0.0;
  double hi = sqrt(nu) + 1.0;
  double slope;
  for (int i = 0; i < 64 && miss(hi, &slope) > 0.0; ++i) {
    lo = hi;
    hi = 2.0 * hi;
  }
  // The lower tail's quantile can be far below the mode: find its order of
  // magnitude first.
  if (lo == 0.0) {
    double below = hi / 2.0;
    for (int i = 0; i < 2100 && miss(below, &slope) <= 0.0; ++i) {
      hi = below;
      below = below / 2.0;
    }
    lo = below;
  }
  double r = (lo + hi) / 2.0;
  for (int i = 0; i < 200; ++i) {
    const double m = miss(r, &slope);
    if (m > 0.0) {
      lo = r;
    } else if (m < 0.0) {
      hi = r;
    } else {
      return r;
    }
    double next = r + m / slope;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2.0;
    if (fabs(next - r) <= 4e-16 * r || hi - lo <= 4e-16 * hi) return next;
    r = next;
  }
  return r;
}

// lkn = log 1/(2^(nu/2-1) Gamma(nu/2)) for the degrees of freedom, cached.
double chi_log_constant(ChiCache& cache, int nu) {
  if (nu != cache.no) {
    cache.no = nu;
    cache.lkn = 0.0;
    for (int i = nu - 2; i >= 2; i -= 2) cache.lkn = cache.lkn - log(static_cast<double>(i));
    if (nu % 2 == 1) cache.lkn = cache.lkn + -0.22579135264472744;
  }
  return cache.lkn;
}

}  // namespace

double chi_quantile_correction(double lkn, int nu, double p, double r, bool safeguarded) {
  const PlainCorrection c = plain_correction(lkn, nu, p, r);
  return safeguarded ? safeguarded_correction(lkn, nu, p, r, c) : c.next;
}

double chi_upper_quantile(ChiCache& cache, int nu, double p) {
  if (nu <= 1) {
    // -Phi^-1(p/2) loses p/2 where halving p rounds (the smallest
    // subnormal probabilities); the bracketed search does not need it.
    if (p > 0.0 && p < 1.0 && (p / 2.0) * 2.0 != p)
      return bracketed_chi_quantile(-0.22579135264472744, 1, p);
    return -normal_quantile(p / 2.0);
  }
  if (!(p < 1.0)) return 0.0;
  // The quantile of probability 0 is infinite.
  if (!(p > 0.0)) return HUGE_VAL;
  if (nu == 2) return sqrt(-2.0 * log(p));
  const double lkn = chi_log_constant(cache, nu);
  // Below the normal range of doubles the tail and density values of the
  // corrections lose their digits.
  if (p < 2.2250738585072014e-308) return bracketed_chi_quantile(lkn, nu, p);
  double r;
  if (nu >= -5.0 * log(1.0 - p) / 4.0) {
    const double t = 2.0 / (9.0 * nu);
    const double u = -normal_quantile(p) * sqrt(t) + 1.0 - t;
    r = nu * (u * (u * u));
    if (r > 2.0 * nu + 6.0) r = 2.0 * (lkn - log(p)) + (nu - 2.0) * log(r);
  } else {
    r = exp((log((1.0 - p) * nu) - lkn) * 2.0 / nu);
  }
  // At most three corrections, each taken only while the last one moved
  // the estimate by more than 1e-6. The result stands when the iteration
  // settled: a last step within 1e-6 (after a third correction, one more
  // step is taken to tell) to a finite estimate that is not negative, and,
  // for p above 1/2, a step that rounding does not swamp: there the
  // correction divides p - Q(r), two numbers near 1 known to about
  // eps (1 + r^2), by the density f(r), and that floor must stay below
  // 1e-8 r. Otherwise the start or the steps lost their digits (far in
  // either tail) and the bracketed search replaces the estimate.
  r = sqrt(r);
  double ro = r;
  r = chi_quantile_correction(lkn, nu, p, r);
  bool settled = !(fabs(r - ro) > 1e-6);
  if (!settled) {
    ro = r;
    r = chi_quantile_correction(lkn, nu, p, r);
    settled = !(fabs(r - ro) > 1e-6);
    if (!settled) {
      r = chi_quantile_correction(lkn, nu, p, r);
      settled = fabs(chi_quantile_correction(lkn, nu, p, r) - r) <= 1e-6;
    }
  }
  if (settled && p > 0.5) {
    const double density = exp(lkn + (nu - 1.0) * log(r) - r * r / 2.0);
    settled = 2.220446049250313e-16 * (1.0 + r * r) * p <= 1e-8 * density * r;
  }
  if (settled && r >= 0.0 && r < HUGE_VAL) return r;
  return bracketed_chi_quantile(lkn, nu, p);
}

double chi_log_constant_real(double nu) {
  // log 1/(2^(nu/2-1) Gamma(nu/2)); lgamma_r, the same value, because
  // lgamma writes the global signgam, a race between batch threads.
  int sign;
  return -(nu / 2.0 - 1.0) * 0.6931471805599453 - lgamma_r(nu / 2.0, &sign);
}

double real_chi_upper_quantile(double nu, double lkn, double p) {
  if (!(p < 1.0)) return 0.0;
  if (!(p > 0.0)) return HUGE_VAL;
  // Newton steps on the logarithm of the smaller tail from the
  // Wilson-Hilferty start, until a step moves the estimate by less than
  // 1e-13 of itself; the bracketed search takes over where they do not
  // settle in a few steps (far in either tail, or for small nu).
  const bool upper = p <= 0.5;
  const double target = upper ? log(p) : log1p(-p);
  const double t = 2.0 / (9.0 * nu);
  const double u = -normal_quantile(p) * sqrt(t) + 1.0 - t;
  double r = u > 0.0 ? sqrt(nu * (u * (u * u))) : 0.0;
  for (int i = 0; i < 12 && r > 0.0 && r < HUGE_VAL; ++i) {
    const ChiTails tails = chi_tails(lkn, nu, r);
    const double step =
        upper ? (tails.log_upper - target) / exp(tails.log_density - tails.log_upper)
              : (target - tails.log_lower) / exp(tails.log_density - tails.log_lower);
    const double next = r + step;
    if (!(next > 0.0 && next < HUGE_VAL)) break;
    if (fabs(next - r) <= 1e-13 * next) return next;
    r = next;
  }
  return bracketed_chi_quantile(lkn, nu, p);
}

}  // namespace ormid::lattice
