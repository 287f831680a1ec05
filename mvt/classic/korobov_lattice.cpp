#include "mvt/classic/korobov_lattice.h"

#include "mvt/classic/method_domain.h"
#include "mvt/classic/separation_integrand.h"

namespace ormid::classic {

void korobov_method(ClassicLibraryState& s, KorobovProgress& progress, int n, int nu,
                    const double* lower, const double* upper, const int* infi, const double* corr,
                    int maxevl, double epsabs, double epsrel, double* errest, double* value,
                    int* status) {
  if (!classic_problem_in_range(n, nu, kMaxClassicDimension)) {
    set_out_of_range(errest, value, status);
    return;
  }
  int infis = 0;
  double d = 0;
  double e = 0;
  *status = static_cast<int>(
      setup_integrand(s.integrand, n, nu, corr, lower, upper, infi, &infis, &d, &e));
  const int m = n - infis;
  if (solve_trivial_problem(m, d, e, errest, value)) return;
  auto integrand = [&s](int dim, const double* x) {
    return evaluate_integrand(s.integrand, s.density, dim, x);
  };
  korobov_lattice(s.uniform, progress, m - 1, 0, maxevl, integrand, epsabs, epsrel, errest, value,
                  status);
}

}  // namespace ormid::classic
