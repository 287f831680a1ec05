/*
 * Computes the probability with randomly shifted lattice rules. One entry forwards to the other
 * with the preferred kernel; that one runs the shared setup, returns early if the outputs are
 * already written, and otherwise hands the block integrand to korobov_lattice, which runs the
 * passes and sets the final status.
 */
#include "mvt/classic/korobov_lattice.h"

#include "mvt/classic/method_start.h"
#include "mvt/classic/separation_integrand.h"

namespace ormid::classic {

void korobov_method(ClassicLibraryState& s, KorobovProgress& progress, int n, int nu,
                    const double* lower, const double* upper, const int* infi, const double* corr,
                    int maxevl, double epsabs, double epsrel, double* errest, double* value,
                    int* status) {
  korobov_method_with(preferred_separation_kernel(), s, progress, n, nu, lower, upper, infi, corr,
                      maxevl, epsabs, epsrel, errest, value, status);
}

void korobov_method_with(const SeparationKernel& kernel, ClassicLibraryState& s,
                         KorobovProgress& progress, int n, int nu, const double* lower,
                         const double* upper, const int* infi, const double* corr, int maxevl,
                         double epsabs, double epsrel, double* errest, double* value, int* status) {
  const int dim = start_separation_method(s, n, nu, lower, upper, infi, corr, errest, value, status);
  if (dim == 0) return;
  const SeparationBlockIntegrand integrand(s.integrand, s.density, dim, kernel);
  // The integrand is the first variable's interval probability times
  // conditional probabilities.
  const double range = s.integrand.e1 - s.integrand.d1;
  // Minimum 0 resets progress to the smallest rule, so no rule or replicate count carries over
  // from an earlier call. The first pass takes 8 shifts of 173 points with their mirror images,
  // 2768 evaluations, before maxevl is consulted.
  korobov_lattice(s.uniform, progress, dim, 0, maxevl, integrand, epsabs, epsrel, errest, value,
                  status, range, s.cancel);
}

}  // namespace ormid::classic
