#include "mvt/spherical/spherical_method.h"

#include <math.h>

#include "mvt/classic/method_domain.h"

namespace ormid::spherical {
namespace {

// Size of the next batch: enough values to meet the tolerance with one more
// batch, at most the remaining budget, at least 10. The ratio may be
// infinite (eps = 0) or its product beyond the 32-bit range; both count as
// more than the budget.
int next_batch_size(int mpt, double errest, double eps, int maxevl, int64_t ivls, int ns) {
  const int budget = static_cast<int>((maxevl - ivls) / ns);
  const double ratio = errest / eps;
  const double wanted = mpt * (ratio * ratio);
  const int size = wanted < budget ? static_cast<int>(wanted) : budget;
  return size > 10 ? size : 10;
}

}  // namespace

void spherical_probability(SphericalMethodState& s, CombinedMrgState& uniform, int n, int nu,
                           const double* lower, const double* upper, const int* infi,
                           const double* corr, int maxevl, double epsabs, double epsrel,
                           double* errest, double* value, int* status) {
  if (!classic::classic_problem_in_range(n, nu, kMaxSphericalDimension)) {
    classic::set_out_of_range(errest, value, status);
    return;
  }
  s.setup = setup_integrand(s.integrand, n, nu, corr, lower, upper, infi);
  *status = 0;
  if (!s.setup.semidefinite) {
    classic::set_not_positive_semidefinite(errest, value, status);
    return;
  }
  const int m = n - s.setup.infis;
  if (classic::solve_trivial_problem(m, s.setup.d, s.setup.e, errest, value)) {
    classic::refuse_unconverged_nan(*errest, *value, status);
    return;
  }

  const int ns = s.setup.ns;
  // The quotient is 0 for every n (ns < n^3): the first batch has 25 values.
  s.mpt = ns / (n * n * n) + 25;
  run_batch(s.batch, s.integrand, uniform, s.radial, m, s.mpt, errest, value, 0, s.cancel);
  s.ivls = static_cast<int64_t>(s.mpt) * ns;
  for (;;) {
    const double relative = epsrel * fabs(*value);
    s.eps = epsabs >= relative ? epsabs : relative;
    if (!(*errest > s.eps && s.ivls < maxevl) || cancelled(s.cancel)) break;
    s.mpt = next_batch_size(s.mpt, *errest, s.eps, maxevl, s.ivls, ns);
    run_batch(s.batch, s.integrand, uniform, s.radial, m, s.mpt, errest, value, 1, s.cancel);
    s.ivls += static_cast<int64_t>(s.mpt) * ns;
  }
  if (*errest > s.eps && s.ivls >= maxevl) *status = 1;
  classic::refuse_unconverged_nan(*errest, *value, status);
}

}  // namespace ormid::spherical
