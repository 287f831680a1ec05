// Every randomized method of the core run under the honest stopping rule
// (stopping_rule.h), on the same integrands, rules and generators as the
// methods' own drivers, and the subregion method with an independent
// randomized check. Arguments, states and out-of-range answers are those of
// the methods themselves (lattice_integrator.h, crude_monte_carlo.h,
// korobov_lattice.h, subregion_driver.h, spherical_method.h); what differs
// is when the status is 0 and what the error says. `evaluations` is the
// number of integrand evaluations (directions for the spherical-radial
// method).
#ifndef ORMID_MVT_HONEST_HONEST_METHODS_H
#define ORMID_MVT_HONEST_HONEST_METHODS_H

#include <stdint.h>

#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/lattice/lattice_integrator.h"
#include "mvt/spherical/spherical_method.h"
#include "mvt/subregion/subregion_driver.h"

namespace ormid::honest {

struct HonestOutcome {
  double value;
  double error;
  int status;
  int64_t evaluations;
};

// real_nu > 0: degrees of freedom that are not a whole number (nu is then
// ignored), integrated with the chi quantile for real df.
HonestOutcome honest_lattice(lattice::LatticeLibraryState& s, int n, int nu, const double* lower,
                             const double* upper, const int* infi, const double* corr,
                             const double* dl, int maxevl, double epsabs, double epsrel,
                             double real_nu = 0.0);

HonestOutcome honest_crude(classic::ClassicLibraryState& s, int n, int nu, const double* lower,
                           const double* upper, const int* infi, const double* corr, int maxevl,
                           double epsabs, double epsrel);

HonestOutcome honest_korobov(classic::ClassicLibraryState& s, int n, int nu, const double* lower,
                             const double* upper, const int* infi, const double* corr, int maxevl,
                             double epsabs, double epsrel);

HonestOutcome honest_spherical(spherical::SphericalMethodState& s, CombinedMrgState& uniform, int n,
                               int nu, const double* lower, const double* upper, const int* infi,
                               const double* corr, int maxevl, double epsabs, double epsrel);

// The part of the tolerance the subregion method's check is run to.
constexpr double kCheckShare = 0.7;

// The subregion method's answer, checked by a randomized estimate of the
// same probability by the lattice integrator (honest rule, kCheckShare of
// the tolerance, the same budget, drawn from check_state.uniform, which the
// caller sets): the error is the larger of the method's own and the
// distance between the two plus the check's error, which covers whenever
// the check's error does. Status 0 needs the method's status 0, the
// check's status 0 and that error within the tolerance. An answer the
// method itself left at status 1 is checked too (a tenth of the budget),
// so that its error covers as well.
HonestOutcome honest_subregion(subregion::SubregionState& state, classic::ClassicLibraryState& s,
                               lattice::LatticeLibraryState& check_state, int n, int nu,
                               const double* lower, const double* upper, const int* infi,
                               const double* corr, int maxevl, double epsabs, double epsrel);

}  // namespace ormid::honest

#endif
