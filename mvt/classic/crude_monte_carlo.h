// Randomized crude Monte Carlo integration of the separation integrand:
// batches of antithetic pairs, each batch folded into the running estimate
// by inverse-variance weighting, the next batch sized from the ratio of the
// error to the tolerance.
#ifndef ORMID_MVT_CLASSIC_CRUDE_MONTE_CARLO_H
#define ORMID_MVT_CLASSIC_CRUDE_MONTE_CARLO_H

#include <math.h>

#include <type_traits>

#include "mvt/classic/equal_samples.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/point_block.h"
#include "mvt/classic/separation_kernels.h"
#include "mvt/rng/combined_mrg.h"

namespace ormid::classic {

// Largest number of coordinates a crude batch samples.
constexpr int kMaxCrudeDimension = 100;

// The running combination of rcrude_: the precision (inverse variance) of
// the combined estimate. A fresh start resets it.
struct CrudeCombination {
  double varest = 0;
};

// rcrude_: one batch of batch_size div 2 antithetic pairs of f(dim, x) over
// the unit cube (dim <= kMaxCrudeDimension), folded into *value and *errest
// (three standard errors of the combined estimate). flag <= 0 starts a
// fresh combination, a positive flag continues the previous one. An
// integrand that evaluates blocks of points (point_block.h) gets the same
// points in blocks. A positive `range` says the integrand's values lie in
// [0, range]: a batch whose pair averages are all equal then counts with
// the variance of equal_samples.h instead of 0. A raised `cancel` ends the
// batch between blocks; its outputs are then no estimate.
template <class Integrand>
void crude_batch(CombinedMrgState& uniform, CrudeCombination& comb, int dim, int batch_size,
                 Integrand&& f, double* errest, double* value, int flag, double range = 0,
                 CancelFlag* cancel = nullptr) {
  if (flag <= 0) {
    comb.varest = 0;
    *value = 0;
  }
  double finval = 0;
  double varsqr = 0;
  const int npts = batch_size / 2;
  // Pair m's average folded into the running mean and variance.
  auto fold = [&](int m, double fun) {
    const double findif = (fun - finval) / m;
    varsqr = ((m - 2) * varsqr) / m + findif * findif;
    finval = findif + finval;
  };
  if constexpr (EvaluatesPointBlocks<std::decay_t<Integrand>>::value) {
    // The uniforms are drawn in the same order as below, a block of pairs
    // ahead, and the pairs folded in their order.
    double xt[kMaxCrudeDimension * kClassicBlockPoints];
    double fs[kClassicBlockPoints];
    for (int m0 = 1; m0 <= npts; m0 += kClassicBlockPairs) {
      if (cancelled(cancel)) break;
      const int pairs = npts - m0 + 1 < kClassicBlockPairs ? npts - m0 + 1 : kClassicBlockPairs;
      for (int q = 0; q < pairs; ++q) {
        for (int k = 0; k < dim; ++k) {
          const double x = next_uniform(uniform);
          xt[k * kClassicBlockPoints + 2 * q] = x;
          xt[k * kClassicBlockPoints + 2 * q + 1] = 1 - x;
        }
      }
      f.block(2 * pairs, xt, fs);
      for (int q = 0; q < pairs; ++q) fold(m0 + q, (fs[2 * q + 1] + fs[2 * q]) / 2);
    }
  } else {
    double x[kMaxCrudeDimension];
    for (int m = 1; m <= npts; ++m) {
      for (int k = 0; k < dim; ++k) x[k] = next_uniform(uniform);
      double fun = f(dim, x);
      for (int k = 0; k < dim; ++k) x[k] = 1 - x[k];
      fold(m, (f(dim, x) + fun) / 2);
    }
  }
  if (varsqr == 0 && range > 0) varsqr = equal_samples_variance(finval, range, npts);
  const double varprd = comb.varest * varsqr;
  *value = (finval - *value) / (1 + varprd) + *value;
  if (varsqr > 0) comb.varest = (1 + varprd) / varsqr;
  *errest = sqrt(varsqr / (1 + varprd)) * 3;
}

// ranmvt_: the crude Monte Carlo method on the library's shared generator
// and integrand. Status 0: tolerance met; 1: budget spent first; 2: n outside
// 1..20 or nu outside 1..100000 (value 0, error 1); 3: the correlation matrix
// of the variables with a finite limit is not positive semidefinite (value
// 0, error 1).
void crude_monte_carlo(ClassicLibraryState& s, int n, int nu, const double* lower,
                       const double* upper, const int* infi, const double* corr, int maxevl,
                       double epsabs, double epsrel, double* errest, double* value, int* status);

// crude_monte_carlo with the integrand evaluated by `kernel` (the method
// above uses preferred_separation_kernel()); every kernel gives the same
// results.
void crude_monte_carlo_with(const SeparationKernel& kernel, ClassicLibraryState& s, int n, int nu,
                            const double* lower, const double* upper, const int* infi,
                            const double* corr, int maxevl, double epsabs, double epsrel,
                            double* errest, double* value, int* status);

// The size of the next batch: the integer part of mpt (errest/eps)^2, where
// a ratio beyond the integer range, an infinite one (eps = 0) or one that is
// not a number counts as more than the remaining budget; then bounded by
// the remaining budget and raised to at least 10 points.
int next_crude_batch(int mpt, double errest, double eps, long long remaining);

}  // namespace ormid::classic

#endif
