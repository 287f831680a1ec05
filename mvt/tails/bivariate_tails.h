// Bivariate normal and Student t (real degrees of freedom) rectangle
// probabilities with relative accuracy in the tails, down to the smallest
// normal doubles: one variable is integrated against the exact conditional
// interval probability of the other (normal, or t with df + 1 degrees of
// freedom and a scale that grows with the first variable), by adaptive
// Gauss-Kronrod rules in asinh of the variable, started from the points
// where the mass can concentrate. Reentrant, no allocation.
#ifndef ORMID_MVT_TAILS_BIVARIATE_TAILS_H
#define ORMID_MVT_TAILS_BIVARIATE_TAILS_H

namespace ormid::tails {

struct TailProbability {
  double value;
  double error;  // a bound of the value's error, relative where it is small
};

// P(lower[k] < X_k < upper[k], k = 0, 1) for the standard bivariate normal
// (df = +inf, or above 1e12) or t with correlation rho in [-1, 1]; limits
// may be infinite; an empty rectangle gives 0. Relative error of about
// 1e-13 (the error field bounds it).
TailProbability bivariate_rectangle(const double lower[2], const double upper[2], double rho,
                                    double df);

}  // namespace ormid::tails

#endif
