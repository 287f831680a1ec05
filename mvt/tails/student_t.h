// Student t with real (also fractional) degrees of freedom df > 0, with
// relative accuracy in both tails: every value is formed in its own tail,
// through the regularized incomplete beta function with x and 1 - x kept
// apart, down to the smallest normal doubles. df = +inf is the normal.
// Plain functions, reentrant, no allocation.
//
// Accuracy (measured against 60-digit values over |x| up to 1e300 and
// tails down to 1e-300, tests/tails): relative error below 1e-13 for df in
// [0.05, 100], below 5e-13 at df 1e4 and about 3e-11 at df 1e6 (the
// continued fraction takes about sqrt(df) steps); df above 1e12 is taken
// as the normal (relative difference below 1e-6 there even at tails of
// 1e-300). NaN in gives NaN out; df not above 0 gives NaN.
#ifndef ORMID_MVT_TAILS_STUDENT_T_H
#define ORMID_MVT_TAILS_STUDENT_T_H

namespace ormid::tails {

// P(T <= x).
double t_cdf(double x, double df);

// P(T > x) = t_cdf(-x, df).
double t_upper(double x, double df);

// log P(T > x), finite as long as the tail is above about 1e-308 and
// beyond that for as long as the logarithm is representable.
double log_t_upper(double x, double df);

// log of the density at x.
double log_t_density(double x, double df);

// P(a < T < b) for a <= b (infinite limits allowed), relative error about
// 1e-13 also for narrow intervals and intervals far out in a tail.
double t_interval(double a, double b, double df);

// The x with P(T <= x) = p for 0 < p < 1 (-inf for p = 0, +inf for p = 1,
// NaN otherwise); relative error about 1e-14 in x; +-inf when the
// quantile is beyond the largest double (tiny p with df well below 1).
double t_quantile(double p, double df);

// The x with P(T > x) = q.
double t_upper_quantile(double q, double df);

// The constants of one df, for callers that evaluate many points at it;
// the functions below taking them give the same values, to the bit, as
// those taking df.
struct TDegrees {
  double df;
  double log_beta;  // log B(df/2, 1/2)
};
TDegrees t_degrees(double df);
double log_t_upper(double x, const TDegrees& d);
double t_upper(double x, const TDegrees& d);
double log_t_density(double x, const TDegrees& d);
double t_interval(double a, double b, const TDegrees& d);

// A bound of the relative error of t_upper, t_cdf and t_interval at df
// (the continued fraction's rounding grows with df), with a margin over
// the largest error measured against 60-digit values.
double t_relative_accuracy(double df);

}  // namespace ormid::tails

#endif
