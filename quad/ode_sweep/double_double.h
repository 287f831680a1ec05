// Error-free transformations for positions carried as unevaluated sums
// hi + lo of two doubles: a sweep over many zeros adds thousands of steps,
// and rounding each sum to one double would let the rounding errors add up.
#ifndef ORMID_QUAD_ODE_SWEEP_DOUBLE_DOUBLE_H
#define ORMID_QUAD_ODE_SWEEP_DOUBLE_DOUBLE_H

namespace ormid::quad::sweep {

struct Sum2 {
  double hi;
  double lo;
};

// a + b exactly as hi + lo, hi the rounded sum.
inline Sum2 two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// (hi + lo) + d, renormalised.
inline Sum2 add(Sum2 x, double d) {
  const Sum2 s = two_sum(x.hi, d);
  return two_sum(s.hi, s.lo + x.lo);
}

// a * a exactly as hi + lo (Dekker's splitting; no fused multiply-add).
inline Sum2 exact_square(double a) {
  const double split = 134217729.0 * a;  // 2^27 + 1
  const double ah = split - (split - a);
  const double al = a - ah;
  const double p = a * a;
  return {p, ((ah * ah - p) + 2.0 * ah * al) + al * al};
}

}  // namespace ormid::quad::sweep

#endif
