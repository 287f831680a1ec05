/* Univariate and bivariate normal and Student t functions (libormid-mvt and
 * libormid-mvt2; d_sign also in libormid-mvt1).
 *
 * Threads: calls may overlap and run in parallel: these functions keep no
 * state and take no lock.
 *
 * Routine convention: every argument by address; integers are 32-bit
 * signed, reals double; the result is returned as a double and nothing is
 * written through the arguments. Bivariate limits and codes are arrays of
 * two (first variable, second variable). Infinity codes: 0 = (-inf, upper],
 * 1 = [lower, +inf), 2 = [lower, upper]; a negative code leaves its variable
 * unrestricted and a code above 2 counts as 2. A limit that its code makes
 * infinite is never read. Stateless: every call depends only on its
 * arguments.
 */
#ifndef ORMID_DISTRIBUTIONS_H
#define ORMID_DISTRIBUTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* P(Z <= z) for a standard normal Z.
 *   z  the point */
double mvphi_(double* z);

/* Standard normal quantile: the z with mvphi_(z) = p; -9 for p <= 0 and 9
 * for p >= 1 (and for p not a number).
 *   p  the probability */
double mvphnv_(double* p);

/* P(T <= t) for Student t, in [0, 1]; the normal value when nu < 1. The
 * closed form runs about nu/2 steps, for any nu.
 *   nu  degrees of freedom (integer)
 *   t   the point */
double mvstdt_(int* nu, double* t);

/* |a| with the sign of b (b = -0.0 counts as positive, b not a number as
 * negative).
 *   a  the magnitude
 *   b  the sign donor */
double d_sign(double* a, double* b);

/* P(X <= h, Y <= k) for the standard bivariate t: the finite series, as
 * it comes (about nu/2 steps for any nu; far in a tail it may round to
 * slightly below 0 or above 1, which mvbvt_ does not return).
 *   nu  degrees of freedom (integer, at least 1)
 *   h   upper limit of the first variable
 *   k   upper limit of the second variable
 *   r   correlation */
double mvbvtl_(int* nu, double* h, double* k, double* r);

/* P(X > h, Y > k) for standard bivariate normals.
 *   h  lower limit of the first variable
 *   k  lower limit of the second variable
 *   r  correlation */
double mvbvu_(double* h, double* k, double* r);

/* Bivariate normal rectangle probability, in [0, 1]; 0 when a code-2
 * interval has its lower limit above the upper one.
 *   lower  two lower limits
 *   upper  two upper limits
 *   codes  two infinity codes
 *   r      correlation */
double mvbvn_(double* lower, double* upper, int* codes, double* r);

/* Bivariate t rectangle probability; bivariate normal when nu < 1. The
 * result lies in [0, 1]; a code-2 interval with its lower limit above the
 * upper one is empty (0). Degrees of freedom above 100000 are refused with
 * not-a-number, at once: the series costs about nu/2 steps per orthant (28 s
 * per call near 2^31), and so far from the normal case no tolerance tells
 * the two apart (nu < 1 gives the normal directly). The multivariate
 * methods refuse the same range.
 * Accuracy: about 1e-15 absolute for ordinary limits and correlations;
 * it is lower where a conditional ratio of the series comes within about
 * 1e-6 of 1, i.e. one limit far beyond the other in units of its
 * conditional spread (far tails, |r| near 1): there the series takes
 * square roots of differences known only to rounding, and the result is
 * good to about 1e-9 absolute (5e-10 the worst measured against
 * high-precision values, for limits near 1e8).
 *   nu     degrees of freedom (integer)
 *   lower  two lower limits
 *   upper  two upper limits
 *   codes  two infinity codes
 *   r      correlation */
double mvbvt_(int* nu, double* lower, double* upper, int* codes, double* r);

/* P(both variables outside their intervals): outside means above the upper
 * limit for code 0, below the lower for code 1, either for code 2; 0 when a
 * variable is unrestricted. A variable whose code-2 interval is empty
 * (lower limit above the upper) is always outside. In [0, 1];
 * not-a-number for nu above 100000, as mvbvt_. Arguments as mvbvt_. */
double mvbvtc_(int* nu, double* lower, double* upper, int* codes, double* r);

#ifdef __cplusplus
}
#endif

#endif
