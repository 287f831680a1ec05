#include "mvt/lattice/lattice_integrator.h"

#include <math.h>

#include "mvt/lattice/error_bounds.h"

namespace ormid::lattice {

namespace {

// A bias of up to `cost` that no further sampling removes (rows joined as
// dependent though not exactly dependent; mass the passes missed) is added
// to the error estimate, and a tolerance the sum no longer meets is not
// met.
void add_bias_to_error(double cost, double epsabs, double epsrel, double value, double* errest,
                        int* status) {
  if (!(cost > 0.0)) return;
  *errest = *errest + cost;
  const double relative = epsrel * fabs(value);
  if (*status == 0 && !(*errest <= (epsabs > relative ? epsabs : relative))) *status = 1;
}

}  // namespace

void lattice_probability(LatticeLibraryState& s, int n, int nu, const double* lower,
                         const double* upper, const int* infi, const double* corr, const double* dl,
                         int maxevl, double epsabs, double epsrel, double* errest, double* value,
                         int* status, int* evaluations) {
  *evaluations = 0;
  if (n > kMaxVariables || n < 1 || nu > kLargestDegreesOfFreedom) {
    *status = 2;
    *value = 0.0;
    *errest = 1.0;
    return;
  }
  int nd = 0;
  *status = setup_integrand(s.integrand, n, nu, corr, lower, upper, dl, infi, &nd, value, errest);
  if (*status == 0 && nd > 0) {
    double e = 0.0;
    double v = 0.0;
    IntegrandState& state = s.integrand;
    ChiCache& chi = s.chi;
    const int dim = nd;
    // Replicates that all agree prove the answer only for an integrand that
    // is constant; otherwise (say every point missed the region that holds
    // a small probability) the error is bounded by the range the
    // probability can have.
    const double bound = probability_upper_bound(n, nu, lower, upper, infi, dl);
    const bool constant = integrand_is_constant(state, nu > 0 ? nd : nd + 1);
    lattice_integrate<1>(
        s.driver, s.uniform, nd, evaluations, maxevl, 1,
        [&state, &chi, dim](const double* x, double* fs) { fs[0] = evaluate_integrand(state, chi, dim, x); },
        epsabs, epsrel, &e, &v, status, constant ? nullptr : &bound);
    *errest = e;
    *value = v;
    add_bias_to_error(state.reduction_cost, epsabs, epsrel, *value, errest, status);
    // A t estimate below what the smallest radial scales may hold unseen
    // says only that the points missed them: that mass joins the error.
    if (nu > 0 && *value == *value) {
      const double unseen = unresolved_radial_mass(state, chi, dim, *evaluations, fabs(*value));
      if (unseen > fabs(*value)) add_bias_to_error(unseen, epsabs, epsrel, *value, errest, status);
    }
  }
  // A closed form of a problem with limits that are not numbers is not a
  // number either; like the lattice rule, it does not count as converged.
  if (*status == 0 && (*value != *value || *errest != *errest)) *status = 1;
}

}  // namespace ormid::lattice
