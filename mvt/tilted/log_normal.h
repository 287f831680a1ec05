// The standard normal distribution in log space, with relative accuracy
// far into both tails: log Phi(x) down to where x*x overflows, log of the
// probability of an interval formed from the tail that does not cancel, and
// the inverse of the truncated distribution for sampling by inversion.
#ifndef ORMID_MVT_TILTED_LOG_NORMAL_H
#define ORMID_MVT_TILTED_LOG_NORMAL_H

namespace ormid::tilted {

constexpr double kLogSqrtTwoPi = 0.91893853320467274178;  // log sqrt(2 pi)

// log phi(x), the log of the standard normal density.
inline double log_density(double x) { return -0.5 * x * x - kLogSqrtTwoPi; }

// log Phi(x); -inf at -inf, 0 at +inf.
double log_cdf(double x);

// log(Phi(b) - Phi(a)) for a <= b (either may be infinite); -inf when a == b.
double log_interval(double a, double b);

// The x with log Phi(x) = lp, for lp <= 0 (lp = 0 gives +inf).
double log_cdf_inverse(double lp);

// The point of [a, b] at which the normal distribution truncated to [a, b]
// has distribution function u, 0 < u < 1; log_mass = log_interval(a, b).
double truncated_inverse(double a, double b, double log_mass, double u);

// The scale tilt's terms, without the cancellations of their plain forms
// far in the lower tail (x -> -inf, where phi/Phi grows like -x):
//   tilt_log(x)    = x^2/2 + log Phi(x)
//   tilt_slope(x)  = x + phi(x)/Phi(x)             (its derivative)
//   tilt_curve(x)  = 1 - h(x) (x + h(x)), h = phi/Phi  (the second derivative)
double tilt_log(double x);
double tilt_slope(double x);
double tilt_curve(double x);

// The offset D >= 0 at which the normal truncated to [A, inf) has
// distribution function u, computed without forming A + D when A is large.
double upper_tail_offset(double a, double u);

// phi(x) / (Phi(b) - Phi(a)) written as exp(log phi(x) - log_mass), 0 at an
// infinite x.
double density_ratio(double x, double log_mass);

}  // namespace ormid::tilted

#endif
