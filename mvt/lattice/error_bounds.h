// What an answer of the lattice integrator can be trusted to: bounds that
// hold whatever the sampling saw, and the accuracy of its closed forms.
#ifndef ORMID_MVT_LATTICE_ERROR_BOUNDS_H
#define ORMID_MVT_LATTICE_ERROR_BOUNDS_H

#include "mvt/lattice/integrand.h"

namespace ormid::lattice {

// An upper bound of the rectangle probability of the caller's problem: the
// smallest interval probability of one variable alone (central variables
// only; a non-central t variable bounds nothing). The integral lies in
// [0, bound].
double probability_upper_bound(int n, int nu, const double* lower, const double* upper,
                               const int* infi, const double* dl);

// True when the integrand of the last setup is the same at every point:
// no row involves a variable drawn earlier, and in the t case no finite
// limit is scaled by the radial variable (all are 0). Equal replicates are
// then the exact answer.
bool integrand_is_constant(const IntegrandState& s, int rows);

// t case: what the lattice points may have missed at the smallest radial
// scales. The chi coordinate x(dim) near 1 is the radial scale near 0,
// where t tail probabilities live; a pass of N points resolves that
// coordinate only to about 2/N, and a probability held in a narrower
// sliver next to 1 can be missed by every point. Along the line through
// the centre of the other coordinates, the integrand's departure from its
// value at 1 - 2/N, integrated over that sliver (on a geometric grid down
// to x(dim) = 1), measures the mass the points cannot have seen. Where
// that is not small beside the estimate, it is averaged over the other
// coordinates too (31 lattice points) and doubled. The integrand state and
// chi cache are used as the integration uses them; no random number is
// drawn.
double unresolved_radial_mass(IntegrandState& s, ChiCache& chi, int dim, int evaluations,
                              double estimate);

// What the sampled estimate of the last setup's integrand cannot show,
// added to its error estimate (and a tolerance the sum no longer meets is
// not met): the cost of joining nearly dependent rows, and in the t case
// the unresolved radial mass where it exceeds the estimate.
void add_unsampled_error(IntegrandState& s, ChiCache& chi, int dim, int evaluations, double epsabs,
                         double epsrel, double value, double* errest, int* status);

// Absolute error bound of the bivariate rectangle formula for integer nu,
// at least 1e-15 (its rounding for moderate limits). The even-nu series
// takes square roots of 1 - x for x = (k - r h)^2 / ((k - r h)^2 +
// (1 - r^2)(nu + h^2)) and its mirror; far in a tail u = 1 - x falls to
// the rounding of x, and sqrt(u) then carries sqrt(u + 4 eps) - sqrt(u)
// of error (counted for u below 0.01), which the series passes on with
// weights below 1/pi; its about nu/2 terms are each rounded (measured at
// most 1.2e-15 for nu = 100 and 2.4e-15 for 1000: nu eps / 16 for the
// rectangle, below the 1e-15 floor up to nu = 72); near |r| = 1, 1 - r^2 itself is known only to about
// eps, worth 2 eps / sqrt(1 - r^2) per corner (counted below 0.01). Measured
// against a 30-digit conditional integral (limits up to 1e9 in size, nu 1
// to 1000) the actual error stays below this bound.
double bivariate_t_error_bound(int nu, const double lower[2], const double upper[2],
                               const int codes[2], double r);

// A pair of variables whose correlation is below 1 in size but close
// enough to 1 that the reduction joined them as if it were exactly 1:
// when the last setup of the caller's problem did so (two variables with a
// finite limit, answered in closed form at a cost), the bivariate formula
// with the true correlation replaces that answer. Returns true when it did.
bool resolve_nearly_dependent_pair(IntegrandState& s, int n, int nu, const double* corr,
                                   const double* lower, const double* upper, const double* dl,
                                   const int* infi, double* value, double* errest);

}  // namespace ormid::lattice

#endif
