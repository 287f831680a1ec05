#include "quad/sturm_recurrence.h"

#include <float.h>
#include <math.h>

namespace ormid::quad {
namespace {

constexpr double kRescaleAbove = 0x1p512;
constexpr double kRescaleBelow = 0x1p-512;
constexpr int kRescaleBits = 512;

// The coefficients of step k, shared by every point evaluated at once.
struct StepCoefficients {
  double dk;
  double a;    // k + alf
  double b;    // k + bet
  double s;    // a + b
  double den;  // a + bet
};

inline StepCoefficients coefficients(int64_t k, double alf, double bet) {
  StepCoefficients c;
  c.dk = static_cast<double>(k);
  c.a = c.dk + alf;
  c.b = c.dk + bet;
  c.s = c.a + c.b;
  c.den = c.a + bet;
  return c;
}

inline void confluent_step(const StepCoefficients& c, double t, RecurrenceValue& v) {
  const bool was_negative = v.p < 0.0;
  v.q = v.q - v.p;
  v.p = (c.a * v.p + t * v.q) / c.dk;
  if ((v.p < 0.0) != was_negative) ++v.count;
}

inline void jacobi_step(const StepCoefficients& c, double t, RecurrenceValue& v) {
  const bool was_negative = v.p < 0.0;
  // With alf + bet = -1 the first step divides q = 0 by 0; the limit of
  // that quotient is 0, which makes p_1 the degree-1 polynomial of the
  // density as for every other alf + bet.
  const double r = (v.q == 0.0 && c.den == 0.0) ? 0.0 : v.q / c.den;
  const double q_next = (c.b - t * c.a) * r - v.p * c.s;
  const double p_next = v.p * (c.a - t * c.b) + t * c.s * r;
  v.q = q_next / (1.0 + t);
  v.p = p_next / (c.dk * (1.0 + t));
  if ((v.p < 0.0) != was_negative) ++v.count;
}

inline void keep_in_range(RecurrenceValue& v) {
  const double size = fabs(v.p) > fabs(v.q) ? fabs(v.p) : fabs(v.q);
  if (size > kRescaleAbove && size <= DBL_MAX) {
    v.p *= kRescaleBelow;
    v.q *= kRescaleBelow;
    v.scale += kRescaleBits;
  } else if (size < kRescaleBelow && size > 0.0) {
    v.p *= kRescaleAbove;
    v.q *= kRescaleAbove;
    v.scale -= kRescaleBits;
  }
}

constexpr RecurrenceValue kStart{0, 1.0, 0.0, 0};

}  // namespace

RecurrenceValue run_recurrence(const RuleFamily& rule, double t) {
  RecurrenceValue v = kStart;
  for (int64_t k = 1; k <= rule.n; ++k) {
    const StepCoefficients c = coefficients(k, rule.alf, rule.bet);
    if (rule.confl != 0) {
      confluent_step(c, t, v);
    } else {
      jacobi_step(c, t, v);
    }
    keep_in_range(v);
  }
  return v;
}

namespace {

// Two doubles (and two 64-bit masks) operated on element by element, the
// width of one SSE2 register; each element goes through exactly the
// operations of the scalar steps above, in the same order, so its rounding
// is the scalar rounding.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));
constexpr int kPairs = kLanes / 2;
static_assert(kLanes % 2 == 0, "the lanes are pairs");

struct PairState {
  Pair t;
  Pair one_plus_t;
  Pair p;
  Pair q;
  PairMask count;
};

inline PairState start_pair(double t0, double t1) {
  const Pair t = {t0, t1};
  const Pair one = {1.0, 1.0};
  return PairState{t, one + t, one, Pair{0.0, 0.0}, PairMask{0, 0}};
}

inline void pair_step(const StepCoefficients& c, bool confluent, PairState& v) {
  const Pair zero = {0.0, 0.0};
  const PairMask was_negative = v.p < zero;
  if (confluent) {
    v.q = v.q - v.p;
    v.p = (c.a * v.p + v.t * v.q) / c.dk;
  } else {
    // See jacobi_step for the limit taken when c.den is 0.
    const Pair r = c.den == 0.0 ? (v.q == zero ? zero : v.q / c.den) : v.q / c.den;
    const Pair q_next = (c.b - v.t * c.a) * r - v.p * c.s;
    const Pair p_next = v.p * (c.a - v.t * c.b) + v.t * c.s * r;
    v.q = q_next / v.one_plus_t;
    v.p = p_next / (c.dk * v.one_plus_t);
  }
  // A mask element is -1 where the sign changed.
  v.count -= (v.p < zero) ^ was_negative;
}

// True when an element of some pair may have left [2^-512, 2^512]; a
// cheap test that never misses (keep_in_range then decides exactly):
// |p| + |q| exceeds 2^512 whenever the larger does, and is below 2^-511
// whenever the larger is below 2^-512. Magnitudes by clearing sign bits.
inline bool needs_rescaling(const PairState (&v)[kPairs]) {
  const PairMask magnitude_bits = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  const Pair above = {kRescaleAbove, kRescaleAbove};
  const Pair below = {2.0 * kRescaleBelow, 2.0 * kRescaleBelow};
  PairMask out = {0, 0};
  for (int i = 0; i < kPairs; ++i) {
    const Pair sum = (Pair)((PairMask)v[i].p & magnitude_bits) +
                     (Pair)((PairMask)v[i].q & magnitude_bits);
    out |= (sum > above) | (sum < below);
  }
  return (out[0] | out[1]) != 0;
}

// Kept out of the loop so that the pairs stay in registers there.
__attribute__((noinline)) void rescale_pairs(PairState (&v)[kPairs], int64_t (&scale)[kLanes]) {
  for (int i = 0; i < kPairs; ++i)
    for (int l = 0; l < 2; ++l) {
      RecurrenceValue e{0, v[i].p[l], v[i].q[l], scale[2 * i + l]};
      keep_in_range(e);
      v[i].p[l] = e.p;
      v[i].q[l] = e.q;
      scale[2 * i + l] = e.scale;
    }
}

}  // namespace

void run_recurrence_lanes(const RuleFamily& rule, const double (&t)[kLanes],
                          RecurrenceValue (&out)[kLanes]) {
  PairState v[kPairs];
  for (int i = 0; i < kPairs; ++i) v[i] = start_pair(t[2 * i], t[2 * i + 1]);
  int64_t scale[kLanes] = {};
  const bool confluent = rule.confl != 0;
  for (int64_t k = 1; k <= rule.n; ++k) {
    const StepCoefficients c = coefficients(k, rule.alf, rule.bet);
    for (int i = 0; i < kPairs; ++i) pair_step(c, confluent, v[i]);
    if (needs_rescaling(v)) rescale_pairs(v, scale);
  }
  for (int i = 0; i < kPairs; ++i)
    for (int l = 0; l < 2; ++l)
      out[2 * i + l] =
          RecurrenceValue{static_cast<int>(v[i].count[l]), v[i].p[l], v[i].q[l], scale[2 * i + l]};
}

}  // namespace ormid::quad
