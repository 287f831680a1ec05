/* Radial distribution function of the spherical-radial method
 * (exported by libormid-mvt).
 *
 * Threads: calls may overlap; sphnct_ holds the library's lock for its
 * call (its cache is the library's state); for parallel work run one
 * process per worker or use the reentrant library libormid (<ormid/ormid.h>).
 *
 * double sphnct_(int* m, int* nu, double* t);
 *
 *   m   dimension of the Student t vector (1 or less: one dimension)
 *   nu  degrees of freedom, at least 1
 *   t   radius
 *
 * Returns P(|T| <= t) for T an m-dimensional standard Student t vector with
 * nu degrees of freedom, which equals the regularised incomplete beta
 * function I(t*t/(t*t + nu); m/2, nu/2). Returns not-a-number for nu below
 * 1 (no such distribution), whatever t; otherwise 0 for t <= 0 or t not a
 * number, and 1 for t = +infinity and for every radius whose square
 * overflows (the true value is then 1 to double precision). Nothing is
 * written through the arguments.
 *
 * Keeps a cache keyed on nu between calls.
 *
 * The spherical-radial method (dllsphmvt in libormid-mvt, _dllsphmvt in
 * libormid-mvt1; arguments in <ormid/batch.h>) turns the factored
 * correlation matrix by random Householder reflections that accumulate over
 * a call. Where a reflection's first entry y_k - |y| would cancel to
 * fewer than about 6 significant digits it is formed as
 * -(|y|^2 - y_k^2) / (y_k + |y|) from the other squares, so the accumulated
 * rotation stays orthogonal and long calls do not drift. A batch of
 * integrand values that agree to rounding (an orthant's values are
 * multiples of 1/(4m(m - 1))) is treated as a batch of equal values: its
 * error is the bound its sample size allows, never a rounding-sized 1e-17.
 */
#ifndef ORMID_SPHERICAL_H
#define ORMID_SPHERICAL_H

#ifdef __cplusplus
extern "C" {
#endif

double sphnct_(int* m, int* nu, double* t);

#ifdef __cplusplus
}
#endif

#endif
