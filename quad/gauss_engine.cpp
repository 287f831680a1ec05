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

// Sign-change counts at the points of the latest pass of the kernel. The
// doubling and the bisection ask for one point at a time, in the order of
// the plain algorithm, and take its count from here; a point not here
// starts a pass over it and the points the search may ask for next. The
// counts are exactly those of single evaluations, so the searches run
// exactly as they would point by point, with fewer passes over the
// recurrence.
class CountCache {
 public:
  CountCache(LaneKernel kernel, const RuleFamily& rule)
      : kernel_(kernel), rule_(rule), lanes_(lane_count(kernel)) {}

  int lanes() const { return lanes_; }

  bool find(double t, int* count) const {
    for (int l = 0; l < size_; ++l)
      if (points_[l] == t) {
        *count = counts_[l];
        return true;
      }
    return false;
  }

  // One pass over points[0 .. size-1] (size at most lanes()).
  void fill(const double* points, int size) {
    double t[kMaxLanes];
    for (int l = 0; l < lanes_; ++l) t[l] = points[l < size ? l : 0];
    RecurrenceValue v[kMaxLanes];
    run_recurrence_lanes(kernel_, rule_, t, v);
    for (int l = 0; l < size; ++l) {
      points_[l] = t[l];
      counts_[l] = v[l].count;
    }
    size_ = size;
  }

 private:
  LaneKernel kernel_;
  RuleFamily rule_;
  int lanes_;
  int size_ = 0;
  double points_[kMaxLanes];
  int counts_[kMaxLanes];
};

// The count at 2t and, if not known, at the next powers of two with it.
int doubling_count(CountCache& cache, double t) {
  int k = 0;
  if (cache.find(t, &k)) return k;
  double points[kMaxLanes];
  int size = 0;
  for (double u = t; size < cache.lanes() && u <= DBL_MAX; u = 2.0 * u) points[size++] = u;
  cache.fill(points, size);
  cache.find(t, &k);
  return k;
}

// The count at the midpoint of (lo, hi) and, if not known, at the
// midpoints of the halves that the bisection may go on with, level by
// level, as many levels as the lanes hold (each computed as the bisection
// would compute it).
int bisection_count(CountCache& cache, double lo, double hi) {
  const double t = (lo + hi) / 2.0;
  int k = 0;
  if (cache.find(t, &k)) return k;
  double ends[2 * kMaxLanes + 1] = {lo, hi};
  int intervals = 1;
  double points[kMaxLanes];
  int size = 0;
  while (size + intervals <= cache.lanes()) {
    double next_ends[2 * kMaxLanes + 1];
    for (int j = 0; j < intervals; ++j) {
      const double mid = (ends[j] + ends[j + 1]) / 2.0;
      points[size++] = mid;
      next_ends[2 * j] = ends[j];
      next_ends[2 * j + 1] = mid;
    }
    next_ends[2 * intervals] = ends[intervals];
    intervals *= 2;
    for (int j = 0; j <= intervals; ++j) ends[j] = next_ends[j];
  }
  cache.fill(points, size);
  cache.find(t, &k);
  return k;
}

// Doubling search: each zero gets as upper bracket the first power of two
// above it. Returns false when the brackets would pass the double range.
bool bracket_by_doubling(CountCache& cache, const RuleFamily& rule, double* x, double* w) {
  double t = 1.0;
  int j = 0;
  int k = 0;
  do {
    t = 2.0 * t;
    if (!(t <= DBL_MAX)) return false;
    k = doubling_count(cache, t);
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
void isolate_zeros(CountCache& cache, const RuleFamily& rule, double* x, double* w) {
  double lo = 0.0;
  for (int i = 0; i < rule.n; ++i) {
    while (w[i] > i + 1) {
      const double t = (lo + x[i]) / 2.0;
      if (!(t > lo && t < x[i])) break;
      const int k = bisection_count(cache, lo, x[i]);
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
struct ZeroSearch {
  int i;
  double lo;
  double hi;
  double t;
  double saved_t;
  double saved_lo;
  double saved_hi;
  int saved_after;
  int since_saved;
  int steps;
  bool final;  // t is the zero; the next evaluation gives its weight
};

ZeroSearch start_search(int i, double lo, double hi) {
  return ZeroSearch{i, lo, hi, (lo + hi) / 2.0, NAN, NAN, NAN, 1, 0, 0, false};
}

// One step from the recurrence value v at z.t; true once z.t is final.
bool newton_step(const RuleFamily& rule, ZeroSearch& z, const RecurrenceValue& v) {
  bool has_candidate = false;
  double candidate = 0.0;
  double change = 0.0;
  if (v.q != 0.0) {
    const double d = v.p / (-v.q);
    if (rule.confl != 0) {
      candidate = z.t + d;
      change = d;
      has_candidate = true;
    } else if (d != 1.0) {
      // d is the Newton correction of u = t / (1 + t), scaled by 1 + t.
      candidate = (z.t + d) / (1.0 - d);
      change = (1.0 + z.t) * d;
      has_candidate = true;
    }
  }
  const bool accepted = has_candidate && z.lo <= candidate && candidate <= z.hi;
  if (accepted) {
    z.t = candidate;
    if (fabs(change) < 1e-12 * fabs(z.t)) return true;
  } else {
    if (v.count <= z.i) {
      z.lo = z.t;
    } else {
      z.hi = z.t;
    }
    z.t = (z.lo + z.hi) / 2.0;
  }

  const bool cycling = z.t == z.saved_t && z.lo == z.saved_lo && z.hi == z.saved_hi;
  if (cycling || ++z.steps >= kNewtonStepLimit) {
    z.t = bisect_zero(rule, z.i, z.lo, z.hi);
    return true;
  }
  if (++z.since_saved == z.saved_after) {
    z.saved_t = z.t;
    z.saved_lo = z.lo;
    z.saved_hi = z.hi;
    z.saved_after *= 2;
    z.since_saved = 0;
  }
  return false;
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

// Polishes every zero and computes its weight. Zero i searches between
// the brackets of step 3, (x[i-1], x[i]] (from 0 for i = 0), whatever the
// polished neighbours, so the zeros are independent and the kernel's lanes
// search as many side by side, each exactly as it would be alone.
void refine_zeros(LaneKernel kernel, const RuleFamily& rule, const ScaledConstant& c, double* x,
                  double* w) {
  const int lanes = lane_count(kernel);
  ZeroSearch lane[kMaxLanes];
  bool busy[kMaxLanes] = {};
  int next = 0;
  double next_lo = 0.0;
  auto assign = [&](int l) {
    busy[l] = next < rule.n;
    if (!busy[l]) return;
    // Read the bracket before the zero overwrites it; it is also the lower
    // end of the next zero's search.
    const double bracket = x[next];
    lane[l] = start_search(next, next_lo, bracket);
    next_lo = bracket;
    ++next;
  };
  for (int l = 0; l < lanes; ++l) assign(l);
  for (;;) {
    double t[kMaxLanes];
    bool any = false;
    for (int l = 0; l < lanes; ++l) {
      t[l] = busy[l] ? lane[l].t : 1.0;
      any = any || busy[l];
    }
    if (!any) return;
    RecurrenceValue v[kMaxLanes];
    run_recurrence_lanes(kernel, rule, t, v);
    for (int l = 0; l < lanes; ++l) {
      if (!busy[l]) continue;
      ZeroSearch& z = lane[l];
      if (z.final) {
        x[z.i] = z.t;
        w[z.i] = weight(c, z.t, v[l]);
        assign(l);
      } else {
        z.final = newton_step(rule, z, v[l]);
      }
    }
  }
}

}  // namespace

void gauss_master(int n, double alf, double bet, int confl, double* x, double* w) {
  gauss_master_with(widest_lane_kernel(), n, alf, bet, confl, x, w);
}

void gauss_master_with(LaneKernel kernel, int n, double alf, double bet, int confl, double* x,
                       double* w) {
  const RuleFamily rule{alf, bet, confl, n};
  for (int i = 0; i < n; ++i) w[i] = 0.0;

  CountCache cache(kernel, rule);
  if (!bracket_by_doubling(cache, rule, x, w)) {
    fill_not_a_number(n, x, w);
    return;
  }
  isolate_zeros(cache, rule, x, w);

  refine_zeros(kernel, rule, normalising_constant(rule), x, w);
}

}  // namespace ormid::quad
