// Randomized Korobov lattice integration of the separation integrand: passes
// of randomly shifted rules of prime size, applied to the tent-transformed
// and antithetically symmetrised integrand; the replicates of a pass give a
// mean and a variance, and passes are combined by inverse-variance weighting.
#ifndef ORMID_MVT_CLASSIC_KOROBOV_LATTICE_H
#define ORMID_MVT_CLASSIC_KOROBOV_LATTICE_H

#include <math.h>

#include <type_traits>

#include "mvt/classic/equal_samples.h"
#include "mvt/classic/korobov_rules.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/point_block.h"
#include "mvt/classic/separation_kernels.h"
#include "mvt/rng/combined_mrg.h"

namespace ormid::classic {

// What krobov_ keeps for a later call that asks to continue (a negative
// minimum): the current rule and the replicates per pass. The load-time
// values are those of a fresh start, so continuing before any fresh start
// behaves as a fresh start with minimum 0.
struct KorobovProgress {
  int np = 1;
  int sampls = 16;
};

// Coordinate of point k of the rule with generator coordinate vk, shifted
// by alpha: the tent transform of the fractional part of alpha + vk k.
inline double korobov_coordinate(double alpha, double vk, int k) {
  return fabs(2 * fmod(alpha + vk * k, 1.0) - 1);
}

// krosum_: one randomly shifted application of the rule of size p with
// generator vector vk; alpha and x are scratch of dim doubles. An
// integrand that evaluates blocks of points (point_block.h) gets the same
// points in blocks.
// A raised `cancel` ends the sum between blocks (the sum is then no
// estimate).
template <class Integrand>
double korobov_sum(CombinedMrgState& uniform, int dim, int p, const double* vk, Integrand&& f,
                   double* alpha, double* x, CancelFlag* cancel = nullptr) {
  double sumfun = 0;
  for (int j = 0; j < dim; ++j) alpha[j] = next_uniform(uniform);
  if constexpr (EvaluatesPointBlocks<std::decay_t<Integrand>>::value) {
    // The points of steps k, a block at a time, summed in their order.
    double xt[kMaxKorobovDimension * kClassicBlockPoints];
    double fs[kClassicBlockPoints];
    for (int k0 = 1; k0 <= p; k0 += kClassicBlockPairs) {
      if (cancelled(cancel)) break;
      const int pairs = p - k0 + 1 < kClassicBlockPairs ? p - k0 + 1 : kClassicBlockPairs;
      for (int q = 0; q < pairs; ++q) {
        const int k = k0 + q;
        for (int j = 0; j < dim; ++j) {
          const double xj = korobov_coordinate(alpha[j], vk[j], k);
          xt[j * kClassicBlockPoints + 2 * q] = xj;
          xt[j * kClassicBlockPoints + 2 * q + 1] = 1 - xj;
        }
      }
      f.block(2 * pairs, xt, fs);
      for (int q = 0; q < 2 * pairs; ++q) sumfun = fs[q] / 2 + sumfun;
    }
  } else {
    for (int k = 1; k <= p; ++k) {
      for (int j = 0; j < dim; ++j) x[j] = korobov_coordinate(alpha[j], vk[j], k);
      sumfun = f(dim, x) / 2 + sumfun;
      for (int j = 0; j < dim; ++j) x[j] = 1 - x[j];
      sumfun = f(dim, x) / 2 + sumfun;
    }
  }
  return sumfun / p;
}

// krobov_: integrates f(dim, x) over the unit cube, 1 <= dim <= 40 (a
// larger dim is treated as 40 would overrun the rule table). minimum >= 0
// starts with the smallest rule whose first pass of 16 replicates spends
// more than minimum evaluations; a negative minimum continues from
// `progress`. Status 0: tolerance met; 1: the next pass does not fit into
// maxevl. A positive `range` says the integrand's values lie in [0, range]:
// a pass whose replicates are all equal then counts with the variance of
// equal_samples.h (its replicates, not its points, are independent).
// A raised `cancel` ends the run between blocks with status 1 (the outputs
// are then no estimate).
template <class Integrand>
void korobov_lattice(CombinedMrgState& uniform, KorobovProgress& progress, int dim, int minimum,
                     int maxevl, Integrand&& f, double epsabs, double epsrel, double* errest,
                     double* value, int* status, double range = 0,
                     CancelFlag* cancel = nullptr) {
  if (dim > kMaxKorobovDimension) dim = kMaxKorobovDimension;
  double vk[kMaxKorobovDimension];
  double alpha[kMaxKorobovDimension];
  double x[kMaxKorobovDimension];
  *status = 1;
  long long intvls = 0;  // 64 bits: compared with any 32-bit budget
  *value = 0;
  double varest = 0;
  if (minimum >= 0) {
    progress.sampls = 16;
    int i = 1;
    for (; i <= kKorobovRuleCount; ++i) {
      progress.np = i;
      if (minimum < progress.sampls * kKorobovPrimes[i - 1]) break;
    }
    if (i > kKorobovRuleCount) {
      const int more = minimum / kKorobovPrimes[kKorobovRuleCount - 1];
      progress.sampls = more > 16 ? more : 16;
    }
  }
  for (;;) {
    const int p = kKorobovPrimes[progress.np - 1];
    vk[0] = 1.0 / p;
    if (dim >= 2) {
      const double c = korobov_multiplier(progress.np, dim - 1);
      for (int i = 1; i < dim; ++i) vk[i] = fmod(c * vk[i - 1], 1.0);
    }
    double finval = 0;
    double varsqr = 0;
    const int lpsamp = progress.sampls / 2;
    for (int i = 1; i <= lpsamp; ++i) {
      const double replicate = korobov_sum(uniform, dim, p, vk, f, alpha, x, cancel);
      if (cancelled(cancel)) return;
      const double difint = (replicate - finval) / i;
      finval = difint + finval;
      varsqr = ((i - 2) * varsqr) / i + difint * difint;
    }
    intvls += 2LL * lpsamp * p;
    if (varsqr == 0 && range > 0) varsqr = equal_samples_variance(finval, range, lpsamp);
    const double varprd = varest * varsqr;
    *value = (finval - *value) / (1 + varprd) + *value;
    if (varsqr > 0) varest = (1 + varprd) / varsqr;
    *errest = sqrt(varsqr / (1 + varprd)) * 3;

    double tolerance = epsabs;
    const double relative = fabs(*value) * epsrel;
    if (relative > tolerance) tolerance = relative;
    if (!(*errest > tolerance)) {
      // Met, or not a number (which ends the passes too, as none can
      // recover from it, but never counts as met).
      *status = (*errest != *errest || *value != *value) ? 1 : 0;
      return;
    }
    if (progress.np < kKorobovRuleCount) {
      progress.np += 1;
    } else {
      const long long grown = (3LL * progress.sampls) / 2;
      const long long affordable = (maxevl - intvls) / kKorobovPrimes[kKorobovRuleCount - 1];
      long long next = grown < affordable ? grown : affordable;
      if (next < 16) next = 16;
      progress.sampls = static_cast<int>(next);
    }
    if (!(intvls + static_cast<long long>(progress.sampls) * kKorobovPrimes[progress.np - 1] <=
          maxevl)) {
      return;
    }
  }
}

// kromvt_: the Korobov lattice method on the library's shared generator and
// integrand. Status 0: tolerance met; 1: budget spent first; 2: n outside
// 1..20 or nu outside 1..100000 (value 0, error 1); 3: the correlation matrix
// of the variables with a finite limit is not positive semidefinite (value
// 0, error 1).
void korobov_method(ClassicLibraryState& s, KorobovProgress& progress, int n, int nu,
                    const double* lower, const double* upper, const int* infi, const double* corr,
                    int maxevl, double epsabs, double epsrel, double* errest, double* value,
                    int* status);

// korobov_method with the integrand evaluated by `kernel` (the method above
// uses preferred_separation_kernel()); every kernel gives the same results.
void korobov_method_with(const SeparationKernel& kernel, ClassicLibraryState& s,
                         KorobovProgress& progress, int n, int nu, const double* lower,
                         const double* upper, const int* infi, const double* corr, int maxevl,
                         double epsabs, double epsrel, double* errest, double* value, int* status);

}  // namespace ormid::classic

#endif
