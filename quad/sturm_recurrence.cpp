#include "quad/sturm_recurrence.h"

#include <float.h>
#include <math.h>

namespace ormid::quad {
namespace {

constexpr double kRescaleAbove = 0x1p512;
constexpr double kRescaleBelow = 0x1p-512;
constexpr int kRescaleBits = 512;

}  // namespace

RecurrenceValue run_recurrence(const RuleFamily& rule, double t) {
  const double alf = rule.alf;
  const double bet = rule.bet;
  double p = 1.0;
  double q = 0.0;
  int count = 0;
  int64_t scale = 0;
  for (int64_t k = 1; k <= rule.n; ++k) {
    const double dk = static_cast<double>(k);
    const double a = dk + alf;
    const bool was_negative = p < 0.0;
    if (rule.confl != 0) {
      q = q - p;
      p = (a * p + t * q) / dk;
    } else {
      const double b = dk + bet;
      const double s = a + b;
      const double den = a + bet;
      // With alf + bet = -1 the first step divides q = 0 by 0; the limit
      // of that quotient is 0, which makes p_1 the degree-1 polynomial of
      // the density as for every other alf + bet.
      const double r = (q == 0.0 && den == 0.0) ? 0.0 : q / den;
      const double q_next = (b - t * a) * r - p * s;
      const double p_next = p * (a - t * b) + t * s * r;
      q = q_next / (1.0 + t);
      p = p_next / (dk * (1.0 + t));
    }
    if ((p < 0.0) != was_negative) ++count;

    const double size = fabs(p) > fabs(q) ? fabs(p) : fabs(q);
    if (size > kRescaleAbove && size <= DBL_MAX) {
      p *= kRescaleBelow;
      q *= kRescaleBelow;
      scale += kRescaleBits;
    } else if (size < kRescaleBelow && size > 0.0) {
      p *= kRescaleAbove;
      q *= kRescaleAbove;
      scale -= kRescaleBits;
    }
  }
  return RecurrenceValue{count, p, q, scale};
}

}  // namespace ormid::quad
