// The standard normal distribution with relative accuracy in both tails:
// every value is formed in its own tail (never as 1 minus a number near 1),
// down to the smallest normal doubles. Plain functions, reentrant.
#ifndef ORMID_MVT_TAILS_NORMAL_TAIL_H
#define ORMID_MVT_TAILS_NORMAL_TAIL_H

namespace ormid::tails {

// P(Z > x) and its logarithm; relative error below about 1e-14 wherever the
// value is a normal double (x up to about 37.5).
double normal_upper(double x);
double log_normal_upper(double x);

// P(Z <= x) = normal_upper(-x).
double normal_cdf(double x);

// log of the density.
double log_normal_density(double x);

// P(a < Z < b) for a <= b (infinite limits allowed), relative error below
// about 1e-14 also when the interval is narrow or far out in a tail.
double normal_interval(double a, double b);

// The x with P(Z <= x) = p for 0 < p < 1 (-inf for p = 0, +inf for p = 1,
// NaN otherwise); relative error about 1e-15 in x, p down to the smallest
// doubles.
double normal_quantile(double p);

// The x with P(Z > x) = q.
double normal_upper_quantile(double q);

}  // namespace ormid::tails

#endif
