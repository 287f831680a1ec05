// Randomized Korobov lattice rules: passes of rules of growing size, each
// applied with several random shifts and permutations of its generator, a
// tent transform and antithetic pairs; passes are combined by
// inverse-variance weighting until 3.5 standard errors meet the tolerance
// or the evaluation budget is spent.
//
// The integrand is a template parameter so that the integrator's own
// integrand is bound statically; `f(x, fs)` stores nfun values into fs for
// the point x of the unit cube. An integrand of one value with a member
// `block(count, xt, values)` is handed the points a block at a time instead
// (see point_block.h) and their values are taken in the same order.
#ifndef ORMID_MVT_LATTICE_LATTICE_DRIVER_H
#define ORMID_MVT_LATTICE_LATTICE_DRIVER_H

#include <math.h>
#include <stdint.h>

#include <type_traits>

#include "common/cancel_flag.h"
#include "mvt/lattice/lattice_tables.h"
#include "mvt/lattice/point_block.h"
#include "mvt/lattice/problem_setup.h"
#include "mvt/rng/combined_mrg.h"

namespace ormid::lattice {

constexpr int kMaxIntegrands = 5000;

// What a later call in continuation mode carries on from.
struct DriverState {
  int np = 1;       // index of the current rule size (1..28)
  int sampls = 8;   // random replicates per pass
  double varest[kMaxIntegrands] = {};  // inverse variance of each running estimate
  // Asked between blocks of points and between replicates; null in the
  // libraries (see common/cancel_flag.h). A stopped run's outputs are not
  // an answer.
  CancelFlag* cancel = nullptr;
};

// Moves the shift of coordinate j on by one step of the rule (generator vk
// under the permutation pr) and returns that coordinate of the point, the
// tent transform of the shifted value.
inline double next_point_coordinate(double* r, const double* vk, const int* pr, int j) {
  r[j] = r[j] + vk[pr[j] - 1];
  if (r[j] > 1.0) r[j] = r[j] - 1.0;
  return fabs(2.0 * r[j] - 1.0);
}

// The points of one application (r holding the shifts, pr the permutation)
// in blocks: the point of step k and its partner 1 - x, as the plain loop
// makes them, and the running mean taken in the plain loop's order.
template <class Integrand>
void lattice_points_in_blocks(int dim, double* value, int size, const double* vk, Integrand& f,
                              double* r, const int* pr, CancelFlag* cancel) {
  double xt[kMaxVariables * kBlockPoints];
  double fs[kBlockPoints];
  for (int k0 = 1; k0 <= size; k0 += kBlockPairs) {
    if (cancelled(cancel)) return;
    const int pairs = size - k0 + 1 < kBlockPairs ? size - k0 + 1 : kBlockPairs;
    for (int q = 0; q < pairs; ++q) {
      for (int j = 0; j < dim; ++j) {
        const double x = next_point_coordinate(r, vk, pr, j);
        xt[j * kBlockPoints + 2 * q] = x;
        xt[j * kBlockPoints + 2 * q + 1] = 1.0 - x;
      }
    }
    f.block(2 * pairs, xt, fs);
    for (int q = 0; q < pairs; ++q) {
      const int k = k0 + q;
      *value = *value + (fs[2 * q] - *value) / (2 * k - 1);
      *value = *value + (fs[2 * q + 1] - *value) / (2 * k);
    }
  }
}

// One randomized application of the rule with `size` points and generator
// vk (mvkrsv_): values[k] = mean of integrand k over the 2*size points.
// x, r, pr and fs are scratch arrays of dim, dim, dim and nfun entries;
// pr holds a permutation of 1..dim.
template <class Integrand>
void lattice_replicate(CombinedMrgState& rng, int dim, double* values, int size, const double* vk,
                       int nfun, Integrand&& f, double* x, double* r, int* pr, double* fs,
                       CancelFlag* cancel = nullptr) {
  for (int k = 0; k < nfun; ++k) values[k] = 0.0;
  // Each uniform is both the shift of coordinate j and the step of an
  // inside-out shuffle of the generator's coordinates.
  for (int j = 1; j <= dim; ++j) {
    r[j - 1] = next_uniform(rng);
    const int jp = static_cast<int>(j * r[j - 1] + 1);
    if (jp < j) pr[j - 1] = pr[jp - 1];
    pr[jp - 1] = j;
  }
  if constexpr (EvaluatesPointBlocks<std::decay_t<Integrand>>::value) {
    lattice_points_in_blocks(dim, values, size, vk, f, r, pr, cancel);
  } else {
    for (int k = 1; k <= size; ++k) {
      for (int j = 0; j < dim; ++j) x[j] = next_point_coordinate(r, vk, pr, j);
      f(x, fs);
      for (int m = 0; m < nfun; ++m) values[m] = values[m] + (fs[m] - values[m]) / (2 * k - 1);
      for (int j = 0; j < dim; ++j) x[j] = 1.0 - x[j];
      f(x, fs);
      for (int m = 0; m < nfun; ++m) values[m] = values[m] + (fs[m] - values[m]) / (2 * k);
    }
  }
}

// The driver (mvkbrv_) for 1 <= dim <= kMaxVariables and
// 1 <= nfun <= kMaxFun (<= kMaxIntegrands); the caller checks both.
// evals >= 0 starts a new integration, a negative value continues the last
// one from `value`; on return evals is the number of evaluations used.
// A raised s.cancel ends the run at once with status 1 (see DriverState).
// status: 0 tolerance met, 1 not met. An estimate or error estimate that
// is not a number ends the integration with status 1: it can never meet a
// tolerance (it would only propagate through the later passes).
// integral_bound, when given, says the integral lies in [0, *integral_bound]
// and that equal replicates prove nothing: a pass whose replicates all
// agree (sampled variance 0) then gets the error bound that range allows
// instead of 0, and sampling goes on while that does not meet the
// tolerance. Without it an integrand whose replicates agree is taken as
// constant, with error 0.
template <int kMaxFun, class Integrand>
void lattice_integrate(DriverState& s, CombinedMrgState& rng, int dim, int* evals, int maxevl,
                       int nfun, Integrand&& f, double epsabs, double epsrel, double* errest,
                       double* value, int* status, const double* integral_bound = nullptr) {
  double finval[kMaxFun];
  double varsqr[kMaxFun];
  double values[kMaxFun];
  double fs[kMaxFun];
  double vk[kMaxVariables];
  double x[kMaxVariables];
  double r[kMaxVariables];
  int pr[kMaxVariables];

  *status = 1;
  int64_t intvls = 0;
  if (*evals >= 0) {
    for (int k = 0; k < nfun; ++k) {
      value[k] = 0.0;
      s.varest[k] = 0.0;
    }
    s.sampls = 8;
    for (int i = 1; i <= kLatticeSizeCount; ++i) {
      s.np = i;
      if (*evals < 2 * s.sampls * kLatticeSizes[i - 1]) break;
    }
    if (s.np == kLatticeSizeCount && !(*evals < 2 * s.sampls * kLatticeSizes[kLatticeSizeCount - 1])) {
      const int more = *evals / (2 * kLatticeSizes[kLatticeSizeCount - 1]);
      s.sampls = more > 8 ? more : 8;
    }
  }
  const int32_t largest = kLatticeSizes[kLatticeSizeCount - 1];
  for (;;) {
    const int p = kLatticeSizes[s.np - 1];
    vk[0] = 1.0 / p;
    if (dim > 1) {
      const double c = lattice_multiplier(s.np, dim);
      for (int i = 1; i < dim; ++i) vk[i] = fmod(c * vk[i - 1], 1.0);
    }
    for (int k = 0; k < nfun; ++k) {
      finval[k] = 0.0;
      varsqr[k] = 0.0;
    }
    for (int i = 1; i <= s.sampls; ++i) {
      lattice_replicate(rng, dim, values, p, vk, nfun, f, x, r, pr, fs, s.cancel);
      if (cancelled(s.cancel)) {
        *evals = static_cast<int>(intvls);
        return;
      }
      for (int k = 0; k < nfun; ++k) {
        const double d = (values[k] - finval[k]) / i;
        finval[k] = finval[k] + d;
        varsqr[k] = (i - 2) * varsqr[k] / i + d * d;
      }
    }
    intvls += 2 * static_cast<int64_t>(s.sampls) * p;

    int kmx = 0;
    double varprd = 0.0;
    bool not_a_number = false;
    for (int k = 0; k < nfun; ++k) {
      varprd = s.varest[k] * varsqr[k];
      value[k] = value[k] + (finval[k] - value[k]) / (1.0 + varprd);
      if (varsqr[k] > 0.0) s.varest[k] = (1.0 + varprd) / varsqr[k];
      if (fabs(value[k]) > fabs(value[kmx])) kmx = k;
      if (value[k] != value[k]) not_a_number = true;
    }
    *errest = 3.5 * sqrt(varsqr[kmx] / (1.0 + varprd));
    if (*errest == 0.0 && integral_bound != nullptr)
      *errest = fmax(fabs(value[kmx]), fabs(*integral_bound - value[kmx]));
    if (not_a_number || *errest != *errest) break;
    const double relative = epsrel * fabs(value[kmx]);
    if (*errest <= (epsabs > relative ? epsabs : relative)) {
      *status = 0;
      break;
    }
    if (s.np < kLatticeSizeCount) {
      s.np = s.np + 1;
    } else {
      const int64_t grown = 3 * static_cast<int64_t>(s.sampls) / 2;
      const int64_t affordable = (static_cast<int64_t>(maxevl) - intvls) / (2 * largest);
      const int64_t next = grown < affordable ? grown : affordable;
      s.sampls = static_cast<int>(next > 8 ? next : 8);
    }
    if (intvls + 2 * static_cast<int64_t>(s.sampls) * kLatticeSizes[s.np - 1] > maxevl) break;
  }
  *evals = static_cast<int>(intvls);
}

}  // namespace ormid::lattice

#endif
