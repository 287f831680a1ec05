/*
 * Each step relies on the one before it: the range check protects the setup's fixed arrays, and a
 * nonzero return means s.integrand is ready to evaluate.
 */
#include "mvt/classic/method_start.h"

#include "mvt/classic/method_domain.h"
#include "mvt/classic/separation_integrand.h"

namespace ormid::classic {

int start_separation_method(ClassicLibraryState& s, int n, int nu, const double* lower,
                            const double* upper, const int* infi, const double* corr,
                            double* errest, double* value, int* status) {
  if (!classic_problem_in_range(n, nu, kMaxClassicDimension)) {
    set_out_of_range(errest, value, status);
    return 0;
  }
  int infis = 0;
  double d = 0;
  double e = 0;
  *status = static_cast<int>(
      setup_integrand(s.integrand, n, nu, corr, lower, upper, infi, &infis, &d, &e));
  if (*status == kNotPositiveSemidefiniteStatus) {
    set_not_positive_semidefinite(errest, value, status);
    return 0;
  }
  // infis also counts dependent rows: n = 5 with one doubly infinite variable and one dependent
  // row gives m = 3, so 2 is returned.
  const int m = n - infis;
  if (solve_trivial_problem(m, d, e, errest, value)) {
    // An e - d that is not a number must not leave with status 0.
    refuse_unconverged_nan(*errest, *value, status);
    return 0;
  }
  return m - 1;
}

}  // namespace ormid::classic
