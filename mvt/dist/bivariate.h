// Bivariate normal and Student t rectangle probabilities.
//
// Infinity codes: 0 for (-inf, upper], 1 for [lower, +inf), 2 for
// [lower, upper]. A limit that its code makes infinite is never read.
#ifndef ORMID_MVT_DIST_BIVARIATE_H
#define ORMID_MVT_DIST_BIVARIATE_H

namespace ormid {

// |a| with the sign of b; b = -0.0 counts as non-negative, a b that is not
// a number as negative (exported as d_sign).
double sign_transfer(double a, double b);

// P(X <= h, Y <= k) for the standard bivariate t with integer nu >= 1
// degrees of freedom and correlation r (exported as mvbvtl_).
double bvt_lower_orthant(int nu, double h, double k, double r);

// P(X > h, Y > k) for standard normals with correlation r (exported as
// mvbvu_).
double bvn_upper_orthant(double h, double k, double r);

// Bivariate normal rectangle probability, in [0, 1]; 0 for an interval
// with its lower limit above the upper one (exported as mvbvn_).
double bvn_rectangle(const double lower[2], const double upper[2], const int codes[2], double r);

// The largest degrees of freedom of the bivariate t rectangle: the series
// costs about nu/2 steps per orthant, and above 100000 (where the
// multivariate methods refuse too) no tolerance tells the t from the normal
// case, which nu < 1 gives directly.
constexpr int kLargestBivariateDegreesOfFreedom = 100000;

// p moved into [0, 1]: sums and differences of orthant probabilities round
// to slightly below 0 far in a tail (down to about -1e-9 for t limits near
// 1e8) or slightly above 1. Not-a-number passes through.
double probability_in_unit(double p);

// Bivariate t rectangle probability for 1 <= nu <= 100000, normal for
// nu < 1, not-a-number above 100000; in [0, 1], and 0 for an interval
// with its lower limit above the upper one (exported as mvbvt_).
double bivariate_rectangle(int nu, const double lower[2], const double upper[2], const int codes[2],
                           double r);

// P(both variables outside their intervals) (exported as mvbvtc_).
double bivariate_complement(int nu, const double lower[2], const double upper[2], const int codes[2],
                            double r);

}  // namespace ormid

#endif
