#include "quad/gauss_engine.h"

#include <float.h>
#include <math.h>
#include <stdint.h>

#include "quad/sturm_recurrence.h"

namespace ormid::quad {
namespace {

// While the zeros are bracketed, w[i] holds the number of zeros below the
// current upper bracket x[i] of zero i (an integer, exact as a double).

void fill_not_a_number(int n, double* x, double* w) {
  for (int i = 0; i < n; ++i) {
    x[i] = NAN;
    w[i] = NAN;
  }
}

// Doubling search: each zero gets as upper bracket the first power of two
// above it. Returns false when the brackets would pass the double range.
bool bracket_by_doubling(const RuleFamily& rule, double* x, double* w) {
  double t = 1.0;
  int j = 0;
  int k = 0;
  do {
    t = 2.0 * t;
    if (!(t <= DBL_MAX)) return false;
    k = run_recurrence(rule, t).count;
    for (int i = j; i < k; ++i) {
      x[i] = t;
      w[i] = k;
    }
    j = k;
  } while (k < rule.n);
  return true;
}

// Bisection until the interval (x[i-1], x[i]] holds zero i alone. A bracket
// whose midpoint no longer splits it is left as it is: its zeros are not
// separable in double precision, where the bisection would not end.
void isolate_zeros(const RuleFamily& rule, double* x, double* w) {
  double lo = 0.0;
  for (int i = 0; i < rule.n; ++i) {
    while (w[i] > i + 1) {
      const double t = (lo + x[i]) / 2.0;
      if (!(t > lo && t < x[i])) break;
      const int k = run_recurrence(rule, t).count;
      if (k <= i) lo = t;
      for (int j = i; j < k; ++j) {
        x[j] = t;
        w[j] = k;
      }
    }
    lo = x[i];
  }
}

// c = Gamma(n + alf + 1) / (Gamma(alf + 1) n!) in the confluent case, the
// matching constant of the beta rule otherwise; held as c * 2^c_scale with
// the same exact power-of-two rescaling as the recurrence.
struct ScaledConstant {
  double c;
  int64_t scale;
};

void keep_in_range(ScaledConstant& v) {
  const double size = fabs(v.c);
  if (size > 0x1p512 && size <= DBL_MAX) {
    v.c *= 0x1p-512;
    v.scale += 512;
  } else if (size < 0x1p-512 && size > 0.0) {
    v.c *= 0x1p512;
    v.scale -= 512;
  }
}

ScaledConstant normalising_constant(const RuleFamily& rule) {
  const double alf = rule.alf;
  const double bet = rule.bet;
  ScaledConstant v{0.0, 0};
  if (rule.confl != 0) {
    v.c = 1.0 + alf;
    for (int64_t k = 2; k <= rule.n; ++k) {
      const double dk = static_cast<double>(k);
      v.c = ((dk + alf) / dk) * v.c;
      keep_in_range(v);
    }
  } else {
    v.c = (1.0 + bet) * (1.0 + alf);
    for (int64_t k = 2; k <= rule.n; ++k) {
      const double dk = static_cast<double>(k);
      v.c = ((dk + alf) * (dk + bet)) / (dk * ((dk + alf) + bet)) * v.c;
      keep_in_range(v);
    }
  }
  return v;
}

// Zero i lies in (lo, hi]: at most i zeros below lo, at least i + 1 below
// hi. Halves the bracket on the sign-change count down to adjacent doubles.
double bisect_zero(const RuleFamily& rule, int i, double lo, double hi) {
  for (int step = 0; step < 4 * 1100; ++step) {
    const double t = (lo + hi) / 2.0;
    if (!(t > lo && t < hi)) break;
    if (run_recurrence(rule, t).count <= i) {
      lo = t;
    } else {
      hi = t;
    }
  }
  return hi;
}

// Safeguarded Newton iteration for zero i inside its bracket (lo, hi].
// Each step depends on (t, lo, hi) alone, so a repeated state is a limit
// cycle that would never meet the tolerance: it is detected exactly (Brent's
// method: compare with a state saved at power-of-two step counts) and, like
// running out of steps, hands the bracket reached so far to bisection.
// Zeros that converge are untouched by either guard.
double refine_zero(const RuleFamily& rule, int i, double lo, double hi) {
  double t = (lo + hi) / 2.0;
  double saved_t = NAN;
  double saved_lo = NAN;
  double saved_hi = NAN;
  int saved_after = 1;
  int since_saved = 0;
  for (int step = 0; step < kNewtonStepLimit; ++step) {
    const RecurrenceValue v = run_recurrence(rule, t);
    bool has_candidate = false;
    double candidate = 0.0;
    double change = 0.0;
    if (v.q != 0.0) {
      const double d = v.p / (-v.q);
      if (rule.confl != 0) {
        candidate = t + d;
        change = d;
        has_candidate = true;
      } else if (d != 1.0) {
        // d is the Newton correction of u = t / (1 + t), scaled by 1 + t.
        candidate = (t + d) / (1.0 - d);
        change = (1.0 + t) * d;
        has_candidate = true;
      }
    }
    const bool accepted = has_candidate && lo <= candidate && candidate <= hi;
    if (accepted) {
      t = candidate;
      if (fabs(change) < 1e-12 * fabs(t)) return t;
    } else {
      if (v.count <= i) {
        lo = t;
      } else {
        hi = t;
      }
      t = (lo + hi) / 2.0;
    }

    if (t == saved_t && lo == saved_lo && hi == saved_hi) break;
    if (++since_saved == saved_after) {
      saved_t = t;
      saved_lo = lo;
      saved_hi = hi;
      saved_after *= 2;
      since_saved = 0;
    }
  }
  return bisect_zero(rule, i, lo, hi);
}

// w = c / (t q^2). Evaluated exactly so whenever c and t q^2 are within
// the double range; otherwise from the scaled values, so that a weight that
// is representable is not lost to an overflow of t q^2.
double weight(const ScaledConstant& c, double t, const RecurrenceValue& v) {
  if (c.scale == 0 && v.scale > -4096 && v.scale < 4096) {
    const double q = ldexp(v.q, static_cast<int>(v.scale));
    const double denominator = t * (q * q);
    if (denominator >= DBL_MIN && denominator <= DBL_MAX) return c.c / denominator;
  }
  int q_exponent = 0;
  const double q = frexp(v.q, &q_exponent);
  int64_t exponent = c.scale - 2 * (v.scale + q_exponent);
  if (exponent > 100000) exponent = 100000;
  if (exponent < -100000) exponent = -100000;
  return ldexp(c.c / (t * (q * q)), static_cast<int>(exponent));
}

}  // namespace

void gauss_master(int n, double alf, double bet, int confl, double* x, double* w) {
  const RuleFamily rule{alf, bet, confl, n};
  for (int i = 0; i < n; ++i) w[i] = 0.0;

  if (!bracket_by_doubling(rule, x, w)) {
    fill_not_a_number(n, x, w);
    return;
  }
  isolate_zeros(rule, x, w);

  const ScaledConstant c = normalising_constant(rule);
  double lo = 0.0;
  for (int i = 0; i < n; ++i) {
    // The next zero's search starts from this bracket, not from the
    // polished zero.
    const double bracket = x[i];
    const double t = refine_zero(rule, i, lo, bracket);
    lo = bracket;
    const RecurrenceValue v = run_recurrence(rule, t);
    x[i] = t;
    w[i] = weight(c, t, v);
  }
}

}  // namespace ormid::quad
