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

void run_recurrence_lanes(const RuleFamily& rule, const double (&t)[kLanes],
                          RecurrenceValue (&out)[kLanes]) {
  static_assert(kLanes == 4, "the lanes below are written out");
  RecurrenceValue v0 = kStart, v1 = kStart, v2 = kStart, v3 = kStart;
  const double t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
  if (rule.confl != 0) {
    for (int64_t k = 1; k <= rule.n; ++k) {
      const StepCoefficients c = coefficients(k, rule.alf, rule.bet);
      confluent_step(c, t0, v0);
      confluent_step(c, t1, v1);
      confluent_step(c, t2, v2);
      confluent_step(c, t3, v3);
      keep_in_range(v0);
      keep_in_range(v1);
      keep_in_range(v2);
      keep_in_range(v3);
    }
  } else {
    for (int64_t k = 1; k <= rule.n; ++k) {
      const StepCoefficients c = coefficients(k, rule.alf, rule.bet);
      jacobi_step(c, t0, v0);
      jacobi_step(c, t1, v1);
      jacobi_step(c, t2, v2);
      jacobi_step(c, t3, v3);
      keep_in_range(v0);
      keep_in_range(v1);
      keep_in_range(v2);
      keep_in_range(v3);
    }
  }
  out[0] = v0;
  out[1] = v1;
  out[2] = v2;
  out[3] = v3;
}

}  // namespace ormid::quad
