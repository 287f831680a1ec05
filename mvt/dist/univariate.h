// Univariate normal and Student t functions of the lattice side.
#ifndef ORMID_MVT_DIST_UNIVARIATE_H
#define ORMID_MVT_DIST_UNIVARIATE_H

namespace ormid {

// P(Z <= z) for a standard normal Z (exported as mvphi_).
double normal_cdf(double z);

// The z with normal_cdf(z) close to p; -9 for p <= 0 and 9 for p >= 1
// (exported as mvphnv_).
double normal_quantile(double p);

// P(T <= t) for Student t with integer nu >= 1 degrees of freedom; the
// normal value when nu < 1 (exported as mvstdt_).
double student_cdf(int nu, double t);

}  // namespace ormid

#endif
