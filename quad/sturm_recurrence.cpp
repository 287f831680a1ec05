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

// W doubles (and W 64-bit masks) operated on element by element, the width
// of one SSE2 or AVX2 register; each element goes through exactly
// the operations of the scalar steps above, in the same order, so its
// rounding is the scalar rounding. Each kernel runs two such vectors side
// by side. The helpers are always inlined into the kernel, which carries
// the instruction set it is compiled for.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));
typedef long long QuadMask __attribute__((vector_size(32)));

constexpr int kVectors = 2;

template <class V, class M>
struct LaneState {
  V t;
  V one_plus_t;
  V p;
  V q;
  M count;
};

#define ORMID_LANE_HELPER __attribute__((always_inline)) inline

template <class V, class M>
ORMID_LANE_HELPER void lane_step(const StepCoefficients& c, bool confluent, LaneState<V, M>& v) {
  const V zero = V{} + 0.0;
  const M was_negative = v.p < zero;
  if (confluent) {
    v.q = v.q - v.p;
    v.p = (c.a * v.p + v.t * v.q) / c.dk;
  } else {
    // See jacobi_step for the limit taken when c.den is 0.
    const V r = c.den == 0.0 ? (v.q == zero ? zero : v.q / c.den) : v.q / c.den;
    const V q_next = (c.b - v.t * c.a) * r - v.p * c.s;
    const V p_next = v.p * (c.a - v.t * c.b) + v.t * c.s * r;
    v.q = q_next / v.one_plus_t;
    v.p = p_next / (c.dk * v.one_plus_t);
  }
  // A mask element is -1 where the sign changed.
  v.count -= (v.p < zero) ^ was_negative;
}

// True when an element may have left [2^-512, 2^512]; a cheap test that
// never misses (keep_in_range then decides exactly): |p| + |q| exceeds
// 2^512 whenever the larger does, and is below 2^-511 whenever the larger
// is below 2^-512. Magnitudes by clearing sign bits.
template <class V, class M, int W>
ORMID_LANE_HELPER bool needs_rescaling(const LaneState<V, M> (&v)[kVectors]) {
  const M magnitude_bits = M{} + 0x7fffffffffffffffLL;
  M out = M{};
  for (int g = 0; g < kVectors; ++g) {
    const V sum = (V)((M)v[g].p & magnitude_bits) + (V)((M)v[g].q & magnitude_bits);
    out |= (sum > kRescaleAbove) | (sum < 2.0 * kRescaleBelow);
  }
  // Folded in registers to one pair: the test runs at every step.
  PairMask parts[W / 2];
  __builtin_memcpy(parts, &out, sizeof out);
  PairMask folded = parts[0];
  for (int i = 1; i < W / 2; ++i) folded |= parts[i];
  return (folded[0] | folded[1]) != 0;
}

template <class V, class M, int W>
ORMID_LANE_HELPER void rescale_lanes(LaneState<V, M> (&v)[kVectors], int64_t* scale) {
  for (int g = 0; g < kVectors; ++g)
    for (int l = 0; l < W; ++l) {
      RecurrenceValue e{0, v[g].p[l], v[g].q[l], scale[g * W + l]};
      keep_in_range(e);
      v[g].p[l] = e.p;
      v[g].q[l] = e.q;
      scale[g * W + l] = e.scale;
    }
}

template <class V, class M, int W>
ORMID_LANE_HELPER void run_lanes(const RuleFamily& rule, const double* t, RecurrenceValue* out) {
  LaneState<V, M> v[kVectors];
  for (int g = 0; g < kVectors; ++g) {
    for (int l = 0; l < W; ++l) v[g].t[l] = t[g * W + l];
    v[g].one_plus_t = 1.0 + v[g].t;
    v[g].p = V{} + 1.0;
    v[g].q = V{} + 0.0;
    v[g].count = M{};
  }
  int64_t scale[kVectors * W] = {};
  const bool confluent = rule.confl != 0;
  for (int64_t k = 1; k <= rule.n; ++k) {
    const StepCoefficients c = coefficients(k, rule.alf, rule.bet);
    for (int g = 0; g < kVectors; ++g) lane_step(c, confluent, v[g]);
    if (needs_rescaling<V, M, W>(v)) rescale_lanes<V, M, W>(v, scale);
  }
  for (int g = 0; g < kVectors; ++g)
    for (int l = 0; l < W; ++l)
      out[g * W + l] = RecurrenceValue{static_cast<int>(v[g].count[l]), v[g].p[l], v[g].q[l],
                                       scale[g * W + l]};
}

void lanes_sse2(const RuleFamily& rule, const double* t, RecurrenceValue* out) {
  run_lanes<Pair, PairMask, 2>(rule, t, out);
}

#if defined(__x86_64__)
// Two quads: twice the points of the baseline for about the same time per
// step. (Two AVX-512 octets, or a third quad, measured slower per point:
// their mask conversions and the spilled registers cost more than the
// wider divisions save.)
__attribute__((target("avx2"))) void lanes_avx2(const RuleFamily& rule, const double* t,
                                                RecurrenceValue* out) {
  run_lanes<Quad, QuadMask, 4>(rule, t, out);
}
#endif

}  // namespace

int lane_count(LaneKernel kernel) { return kernel == LaneKernel::kAvx2 ? 8 : 4; }

bool kernel_available(LaneKernel kernel) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return kernel == LaneKernel::kBaseline || __builtin_cpu_supports("avx2");
#else
  return kernel == LaneKernel::kBaseline;
#endif
}

LaneKernel widest_lane_kernel() {
  return kernel_available(LaneKernel::kAvx2) ? LaneKernel::kAvx2 : LaneKernel::kBaseline;
}

void run_recurrence_lanes(LaneKernel kernel, const RuleFamily& rule, const double* t,
                          RecurrenceValue* out) {
#if defined(__x86_64__)
  if (kernel == LaneKernel::kAvx2) return lanes_avx2(rule, t, out);
#endif
  lanes_sse2(rule, t, out);
}

}  // namespace ormid::quad
