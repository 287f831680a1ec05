/*
 * Estimates the probability from random batches until the error estimate meets the tolerance or
 * the evaluation budget is spent. The plain entry forwards with the preferred kernel. The kernel
 * version runs the setup first, because that fills s.integrand, then loops over batches that share
 * one CrudeCombination, each batch sized from the error left by the one before.
 */
#include "mvt/classic/crude_monte_carlo.h"

#include <math.h>

#include "mvt/classic/method_domain.h"
#include "mvt/classic/method_start.h"
#include "mvt/classic/separation_integrand.h"

namespace ormid::classic {

// With mpt 115, errest 0.01 and eps 0.005 the ratio is 2, so 460 points are wanted; a remaining
// budget of 300 cuts that to 300, and one of 4 still gives 10.
int next_crude_batch(int mpt, double errest, double eps, long long remaining) {
  const double ratio = errest / eps;
  const double wanted = mpt * (ratio * ratio);
  long long k = remaining;  // more than we can spend
  // Tested before the cast, since converting a double too large for the integer type is undefined.
  if (wanted < 2147483648.0) k = static_cast<long long>(wanted);
  if (k > remaining) k = remaining;
  if (k < 10) k = 10;
  return static_cast<int>(k);
}

void crude_monte_carlo(ClassicLibraryState& s, int n, int nu, const double* lower,
                       const double* upper, const int* infi, const double* corr, int maxevl,
                       double epsabs, double epsrel, double* errest, double* value, int* status) {
  crude_monte_carlo_with(preferred_separation_kernel(), s, n, nu, lower, upper, infi, corr, maxevl,
                         epsabs, epsrel, errest, value, status);
}

void crude_monte_carlo_with(const SeparationKernel& kernel, ClassicLibraryState& s, int n, int nu,
                            const double* lower, const double* upper, const int* infi,
                            const double* corr, int maxevl, double epsabs, double epsrel,
                            double* errest, double* value, int* status) {
  const int dim = start_separation_method(s, n, nu, lower, upper, infi, corr, errest, value, status);
  if (dim == 0) return;
  const SeparationBlockIntegrand integrand(s.integrand, s.density, dim, kernel);
  CrudeCombination comb;
  // The integrand is the first variable's interval probability times
  // conditional probabilities.
  const double range = s.integrand.e1 - s.integrand.d1;
  // For n = 3 this is 115, run as 57 pairs whatever maxevl is.
  int mpt = 10 * n * n + 25;
  crude_batch(s.uniform, comb, dim, mpt, integrand, errest, value, 0, range, s.cancel);
  // Counted in 64 bits: the last batch may take the count up to 9 past the
  // budget, and the budget may be any 32-bit value.
  long long ivls = mpt;
  double eps;
  for (;;) {
    // Worked out afresh after each batch, because the relative part follows the current *value.
    eps = epsabs;
    const double relative = epsrel * fabs(*value);
    if (relative > eps) eps = relative;
    // The negated form lets a NaN error end the loop; the status test below is then false as well,
    // and refuse_unconverged_nan turns the 0 into 1.
    if (!(*errest > eps && ivls < maxevl) || cancelled(s.cancel)) break;
    mpt = next_crude_batch(mpt, *errest, eps, maxevl - ivls);
    crude_batch(s.uniform, comb, dim, mpt, integrand, errest, value, 1, range, s.cancel);
    ivls += mpt;
  }
  if (*errest > eps && ivls >= maxevl) *status = 1;
  refuse_unconverged_nan(*errest, *value, status);
}

}  // namespace ormid::classic
