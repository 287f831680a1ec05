// Multivariate normal and (non-central) Student t rectangle probabilities
// by randomized Korobov lattice rules (mvtdst_).
#ifndef ORMID_MVT_LATTICE_LATTICE_INTEGRATOR_H
#define ORMID_MVT_LATTICE_LATTICE_INTEGRATOR_H

#include "mvt/lattice/chi_quantile.h"
#include "mvt/lattice/integrand.h"
#include "mvt/lattice/lane_kernels.h"
#include "mvt/lattice/lattice_driver.h"
#include "mvt/rng/combined_mrg.h"

namespace ormid::lattice {

// Degrees of freedom above this are out of range (the same bound as the
// classic methods): the t integrand costs O(nu) per point, so a host value
// near 2^31 would run for hours, and no tolerance a host can ask for tells
// such a t from the normal limit.
constexpr int kLargestDegreesOfFreedom = 100000;

// Everything the integrator keeps between calls; each library holds one.
struct LatticeLibraryState {
  CombinedMrgState uniform = kLatticeUniformStart;  // mvuni_, never reset
  IntegrandState integrand;
  ChiCache chi;
  DriverState driver;
};

// P(lower <= (X + dl)/s <= upper) for X normal with the packed unit-diagonal
// correlations corr, s = 1 for nu < 1 and sqrt(chi^2_nu / nu) otherwise.
// Outputs errest, value, status (0 tolerance met; 1 budget spent, or the
// estimate or its error is not a number; 2 n outside 1..100 or nu above
// kLargestDegreesOfFreedom, value 0 and error 1; 3 correlation matrix not
// positive semidefinite) and evaluations (0 unless the lattice rule ran).
void lattice_probability(LatticeLibraryState& s, int n, int nu, const double* lower,
                         const double* upper, const int* infi, const double* corr, const double* dl,
                         int maxevl, double epsabs, double epsrel, double* errest, double* value,
                         int* status, int* evaluations);

// The same for real degrees of freedom nu (0: normal; 1 <= nu <= 100000):
// a whole nu gives lattice_probability(nu) to the bit; another one the t
// integrand with the real chi quantile, every problem integrated (no closed
// forms of one or two variables, no tail bound from the univariate t).
void lattice_probability_real_df(LatticeLibraryState& s, int n, double nu, const double* lower,
                                 const double* upper, const int* infi, const double* corr,
                                 const double* dl, int maxevl, double epsabs, double epsrel,
                                 double* errest, double* value, int* status, int* evaluations);

// The same with the given conditioning kernel (lattice_probability uses
// preferred_lane_kernel()); every kernel gives the same results.
void lattice_probability_with(const LaneKernel& kernel, LatticeLibraryState& s, int n, int nu,
                              const double* lower, const double* upper, const int* infi,
                              const double* corr, const double* dl, int maxevl, double epsabs,
                              double epsrel, double* errest, double* value, int* status,
                              int* evaluations);

}  // namespace ormid::lattice

#endif
