#include "mvt/lattice/lattice_integrator.h"

#include <math.h>

#include "mvt/lattice/block_integrand.h"
#include "mvt/lattice/error_bounds.h"

namespace ormid::lattice {

namespace {
void integrate(const LaneKernel& kernel, LatticeLibraryState& s, int n, int nu, double real_nu,
               const double* lower, const double* upper, const int* infi, const double* corr,
               const double* dl, int maxevl, double epsabs, double epsrel, double* errest,
               double* value, int* status, int* evaluations);
}  // namespace

void lattice_probability(LatticeLibraryState& s, int n, int nu, const double* lower,
                         const double* upper, const int* infi, const double* corr, const double* dl,
                         int maxevl, double epsabs, double epsrel, double* errest, double* value,
                         int* status, int* evaluations) {
  lattice_probability_with(preferred_lane_kernel(), s, n, nu, lower, upper, infi, corr, dl, maxevl,
                           epsabs, epsrel, errest, value, status, evaluations);
}

void lattice_probability_real_df(LatticeLibraryState& s, int n, double nu, const double* lower,
                                 const double* upper, const int* infi, const double* corr,
                                 const double* dl, int maxevl, double epsabs, double epsrel,
                                 double* errest, double* value, int* status, int* evaluations) {
  const bool in_range = nu >= 1.0 && nu <= kLargestDegreesOfFreedom;
  if (nu == 0.0 || !in_range || nu == floor(nu)) {
    // 0 is the normal; out of range (NaN too) gives status 2.
    const int whole = nu == 0.0 ? 0 : (in_range ? static_cast<int>(nu) : kLargestDegreesOfFreedom + 1);
    lattice_probability(s, n, whole, lower, upper, infi, corr, dl, maxevl, epsabs, epsrel, errest,
                        value, status, evaluations);
    return;
  }
  integrate(preferred_lane_kernel(), s, n, 1, nu, lower, upper, infi, corr, dl, maxevl, epsabs,
            epsrel, errest, value, status, evaluations);
}

// The driver is inlined here, where it integrates the one integrand: with
// nfun the constant 1 the compiler sees every per-integrand array written
// before it is read. real_nu > 0: degrees of freedom that are not whole
// (nu is 1 then).
namespace {
__attribute__((flatten)) void integrate(
    const LaneKernel& kernel, LatticeLibraryState& s, int n, int nu, double real_nu,
    const double* lower, const double* upper, const int* infi, const double* corr, const double* dl,
    int maxevl, double epsabs, double epsrel, double* errest, double* value, int* status,
    int* evaluations) {
  *evaluations = 0;
  if (n > kMaxVariables || n < 1 || nu > kLargestDegreesOfFreedom) {
    *status = 2;
    *value = 0.0;
    *errest = 1.0;
    return;
  }
  int nd = 0;
  *status = real_nu > 0.0
                ? setup_real_df_integrand(s.integrand, n, real_nu, corr, lower, upper, dl, infi,
                                          &nd, value, errest)
                : setup_integrand(s.integrand, n, nu, corr, lower, upper, dl, infi, &nd, value,
                                  errest);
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
    // The univariate bound takes whole degrees of freedom; with others
    // the range of a probability is the bound.
    const double bound =
        real_nu > 0.0 ? 1.0 : probability_upper_bound(n, nu, lower, upper, infi, dl);
    const bool constant = integrand_is_constant(state, nu > 0 ? nd : nd + 1);
    lattice_integrate<1>(s.driver, s.uniform, nd, evaluations, maxevl, 1,
                         BlockIntegrand{state, chi, dim, kernel.conditioning}, epsabs, epsrel, &e,
                         &v, status, constant ? nullptr : &bound);
    *errest = e;
    *value = v;
    add_unsampled_error(state, chi, dim, *evaluations, epsabs, epsrel, *value, errest, status);
  }
  // A closed form of a problem with limits that are not numbers is not a
  // number either; like the lattice rule, it does not count as converged.
  if (*status == 0 && (*value != *value || *errest != *errest)) *status = 1;
}
}  // namespace

void lattice_probability_with(const LaneKernel& kernel, LatticeLibraryState& s, int n, int nu,
                              const double* lower, const double* upper, const int* infi,
                              const double* corr, const double* dl, int maxevl, double epsabs,
                              double epsrel, double* errest, double* value, int* status,
                              int* evaluations) {
  integrate(kernel, s, n, nu, 0.0, lower, upper, infi, corr, dl, maxevl, epsabs, epsrel, errest,
            value, status, evaluations);
}

}  // namespace ormid::lattice
