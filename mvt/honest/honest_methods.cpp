#include "mvt/honest/honest_methods.h"

#include <math.h>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/equal_samples.h"
#include "mvt/classic/method_domain.h"
#include "mvt/classic/method_start.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/separation_kernels.h"
#include "mvt/honest/honest_driver.h"
#include "mvt/lattice/block_integrand.h"
#include "mvt/lattice/error_bounds.h"
#include "mvt/spherical/crude_batch.h"

namespace ormid::honest {
namespace {

// The generator vector of a rank-1 rule of p points with multiplier c,
// (1, c, c^2, ...) / p modulo 1, formed as the methods' own drivers form it.
void rule_vector(int p, double c, int dim, double* vk) {
  vk[0] = 1.0 / p;
  for (int i = 1; i < dim; ++i) vk[i] = fmod(c * vk[i - 1], 1.0);
}

// Replicates of the lattice integrator: one randomized application of a
// rule of the size table (2p evaluations).
struct LatticeSampler {
  lattice::LatticeLibraryState& s;
  lattice::BlockIntegrand f;
  int dim;
  bool constant;  // equal replicates are then the answer
  double bound;   // the integral lies in [0, bound]
  CancelFlag* cancel = nullptr;  // asked between blocks of points
  int vk_stage = -1;
  double vk[lattice::kMaxVariables] = {};

  int stages() const { return lattice::kLatticeSizeCount; }
  int64_t cost(int stage) const { return 2LL * lattice::kLatticeSizes[stage]; }
  int64_t first_pass(int) const { return 8; }
  int64_t confirming_pass(int) const { return 4; }
  int trusted_stage() const { return 3; }
  void run(int stage, int64_t replicates, ReplicateTally& pass) {
    const int p = lattice::kLatticeSizes[stage];
    if (vk_stage != stage) {
      vk_stage = stage;
      rule_vector(p, dim > 1 ? lattice::lattice_multiplier(stage + 1, dim) : 0, dim, vk);
    }
    double x[lattice::kMaxVariables];
    double r[lattice::kMaxVariables];
    int pr[lattice::kMaxVariables];
    double value = 0;
    double fs = 0;
    for (int64_t i = 0; i < replicates; ++i) {
      lattice::lattice_replicate(s.uniform, dim, &value, p, vk, 1, f, x, r, pr, &fs, cancel);
      if (cancelled(cancel)) return;
      pass.add(value);
    }
  }
  double range() const { return bound; }
  double floor_variance(double mean, int64_t) const {
    if (constant) return 0;
    const double spread = fmax(fabs(mean), fabs(bound - mean));
    return spread * spread;
  }
};

// Replicates of the Korobov method: one randomly shifted rule of prime
// size p (2p evaluations).
struct KorobovSampler {
  classic::ClassicLibraryState& s;
  classic::SeparationBlockIntegrand f;
  int dim;
  double top;  // the integral lies in [0, top]
  CancelFlag* cancel = nullptr;  // asked between blocks of points
  int vk_stage = -1;
  double vk[classic::kMaxKorobovDimension] = {};

  int stages() const { return classic::kKorobovRuleCount; }
  int64_t cost(int stage) const { return 2LL * classic::kKorobovPrimes[stage]; }
  int64_t first_pass(int) const { return 8; }
  // The first size has no size before it to show how the spread falls
  // (SpreadTrend), so it ends the passes only well inside the tolerance.
  int trusted_stage() const { return 1; }
  int64_t confirming_pass(int) const { return 4; }
  void run(int stage, int64_t replicates, ReplicateTally& pass) {
    const int p = classic::kKorobovPrimes[stage];
    if (vk_stage != stage) {
      vk_stage = stage;
      rule_vector(p, dim > 1 ? classic::korobov_multiplier(stage + 1, dim - 1) : 0, dim, vk);
    }
    double alpha[classic::kMaxKorobovDimension];
    double x[classic::kMaxKorobovDimension];
    for (int64_t i = 0; i < replicates; ++i) {
      const double sum = classic::korobov_sum(s.uniform, dim, p, vk, f, alpha, x, cancel);
      if (cancelled(cancel)) return;
      pass.add(sum);
    }
  }
  double range() const { return top; }
  double floor_variance(double mean, int64_t count) const {
    return classic::equal_samples_variance(mean, top, count);
  }
};

// Largest pass of single samples asked of a batch routine at once.
constexpr int64_t kLargestBatch = int64_t{1} << 29;

// Replicates of crude Monte Carlo: antithetic pairs (2 evaluations), drawn
// a batch at a time.
struct CrudeSampler {
  classic::ClassicLibraryState& s;
  classic::SeparationBlockIntegrand f;
  int dim;
  double top;  // the integral lies in [0, top]
  int64_t first;
  CancelFlag* cancel = nullptr;  // asked between blocks of points

  int stages() const { return 1; }
  int64_t cost(int) const { return 2; }
  int64_t first_pass(int) const { return first; }
  int64_t confirming_pass(int) const { return first; }
  int trusted_stage() const { return 0; }
  void run(int, int64_t pairs, ReplicateTally& pass) {
    while (pairs > 0) {
      const int64_t now = pairs < kLargestBatch ? pairs : kLargestBatch;
      classic::CrudeCombination fresh;
      double error = 0;
      double mean = 0;
      classic::crude_batch(s.uniform, fresh, dim, static_cast<int>(2 * now), f, &error, &mean, 0,
                           0, cancel);
      if (cancelled(cancel)) return;
      pass.add_batch(now, mean, (error / 3) * (error / 3));
      pairs -= now;
    }
  }
  double range() const { return top; }
  double floor_variance(double mean, int64_t count) const {
    return classic::equal_samples_variance(mean, top, count);
  }
};

// Replicates of the spherical-radial method: one randomly rotated spherical
// rule (ns directions).
struct SphericalSampler {
  spherical::SphericalMethodState& s;
  CombinedMrgState& uniform;
  int m;
  int ns;
  CancelFlag* cancel = nullptr;  // asked between integrand values

  int stages() const { return 1; }
  int64_t cost(int) const { return ns; }
  int64_t first_pass(int) const { return 25; }
  int64_t confirming_pass(int) const { return 25; }
  int trusted_stage() const { return 0; }
  void run(int, int64_t count, ReplicateTally& pass) {
    while (count > 0) {
      const int64_t now = count < kLargestBatch ? count : kLargestBatch;
      double error = 0;
      double mean = 0;
      spherical::run_batch(s.batch, s.integrand, uniform, s.radial, m, static_cast<int>(now),
                           &error, &mean, 0, cancel);
      if (cancelled(cancel)) return;
      pass.add_batch(now, mean, (error / 3) * (error / 3));
      count -= now;
    }
  }
  double range() const { return 1.0; }
  double floor_variance(double mean, int64_t count) const {
    return classic::equal_samples_variance(mean, 1.0, count);
  }
};

HonestOutcome outcome_of(const HonestAnswer& a) {
  return HonestOutcome{a.value, a.error, a.status, a.evaluations};
}

}  // namespace

HonestOutcome honest_lattice(lattice::LatticeLibraryState& s, int n, int nu, const double* lower,
                             const double* upper, const int* infi, const double* corr,
                             const double* dl, int maxevl, double epsabs, double epsrel,
                             double real_nu) {
  HonestOutcome out{0, 1, 2, 0};
  if (real_nu > 0) nu = 1;  // the integrand's t form; its chi variate takes real_nu
  if (n > lattice::kMaxVariables || n < 1 || nu > lattice::kLargestDegreesOfFreedom) return out;
  int nd = 0;
  out.status =
      real_nu > 0 ? lattice::setup_real_df_integrand(s.integrand, n, real_nu, corr, lower, upper,
                                                     dl, infi, &nd, &out.value, &out.error)
                  : lattice::setup_integrand(s.integrand, n, nu, corr, lower, upper, dl, infi,
                                             &nd, &out.value, &out.error);
  if (out.status == 0 && nd > 0) {
    const lattice::LaneKernel& kernel = lattice::preferred_lane_kernel();
    LatticeSampler sampler{s,
                           lattice::BlockIntegrand{s.integrand, s.chi, nd, kernel.conditioning},
                           nd,
                           lattice::integrand_is_constant(s.integrand, nu > 0 ? nd : nd + 1),
                           // The univariate bound takes whole df only.
                           real_nu > 0 ? 1.0
                                       : lattice::probability_upper_bound(n, nu, lower, upper,
                                                                          infi, dl)};
    sampler.cancel = s.driver.cancel;
    const HonestAnswer a = integrate_honestly(sampler, maxevl, epsabs, epsrel);
    out = outcome_of(a);
    const int counted = a.evaluations < INT32_MAX ? static_cast<int>(a.evaluations) : INT32_MAX;
    lattice::add_unsampled_error(s.integrand, s.chi, nd, counted, epsabs, epsrel, out.value,
                                 &out.error, &out.status);
  }
  if (out.status == 0 && (out.value != out.value || out.error != out.error)) out.status = 1;
  return out;
}

HonestOutcome honest_crude(classic::ClassicLibraryState& s, int n, int nu, const double* lower,
                           const double* upper, const int* infi, const double* corr, int maxevl,
                           double epsabs, double epsrel) {
  HonestOutcome out{0, 0, 0, 0};
  const int dim = classic::start_separation_method(s, n, nu, lower, upper, infi, corr, &out.error,
                                                   &out.value, &out.status);
  if (dim == 0) return out;
  CrudeSampler sampler{s,
                       classic::SeparationBlockIntegrand(s.integrand, s.density, dim,
                                                         classic::preferred_separation_kernel()),
                       dim, s.integrand.e1 - s.integrand.d1, (10LL * n * n + 25) / 2};
  sampler.cancel = s.cancel;
  out = outcome_of(integrate_honestly(sampler, maxevl, epsabs, epsrel));
  classic::refuse_unconverged_nan(out.error, out.value, &out.status);
  return out;
}

HonestOutcome honest_korobov(classic::ClassicLibraryState& s, int n, int nu, const double* lower,
                             const double* upper, const int* infi, const double* corr, int maxevl,
                             double epsabs, double epsrel) {
  HonestOutcome out{0, 0, 0, 0};
  int dim = classic::start_separation_method(s, n, nu, lower, upper, infi, corr, &out.error,
                                             &out.value, &out.status);
  if (dim == 0) return out;
  if (dim > classic::kMaxKorobovDimension) dim = classic::kMaxKorobovDimension;
  KorobovSampler sampler{s,
                         classic::SeparationBlockIntegrand(s.integrand, s.density, dim,
                                                           classic::preferred_separation_kernel()),
                         dim, s.integrand.e1 - s.integrand.d1};
  sampler.cancel = s.cancel;
  out = outcome_of(integrate_honestly(sampler, maxevl, epsabs, epsrel));
  classic::refuse_unconverged_nan(out.error, out.value, &out.status);
  return out;
}

HonestOutcome honest_spherical(spherical::SphericalMethodState& s, CombinedMrgState& uniform, int n,
                               int nu, const double* lower, const double* upper, const int* infi,
                               const double* corr, int maxevl, double epsabs, double epsrel) {
  HonestOutcome out{0, 0, 0, 0};
  if (!classic::classic_problem_in_range(n, nu, spherical::kMaxSphericalDimension)) {
    classic::set_out_of_range(&out.error, &out.value, &out.status);
    return out;
  }
  s.setup = spherical::setup_integrand(s.integrand, n, nu, corr, lower, upper, infi);
  if (!s.setup.semidefinite) {
    classic::set_not_positive_semidefinite(&out.error, &out.value, &out.status);
    return out;
  }
  const int m = n - s.setup.infis;
  if (classic::solve_trivial_problem(m, s.setup.d, s.setup.e, &out.error, &out.value)) {
    classic::refuse_unconverged_nan(out.error, out.value, &out.status);
    return out;
  }
  SphericalSampler sampler{s, uniform, m, s.setup.ns};
  sampler.cancel = s.cancel;
  out = outcome_of(integrate_honestly(sampler, maxevl, epsabs, epsrel));
  s.ivls = out.evaluations;
  classic::refuse_unconverged_nan(out.error, out.value, &out.status);
  return out;
}

HonestOutcome honest_subregion(subregion::SubregionState& state, classic::ClassicLibraryState& s,
                               lattice::LatticeLibraryState& check_state, int n, int nu,
                               const double* lower, const double* upper, const int* infi,
                               const double* corr, int maxevl, double epsabs, double epsrel) {
  HonestOutcome out{0, 0, 0, -1};
  subregion::subregion_probability(state, s, n, nu, lower, upper, infi, corr, maxevl, epsabs,
                                   epsrel, &out.error, &out.value, &out.status);
  // Refused, or exact (nothing left to integrate).
  if ((out.status != 0 && out.status != 1) || (out.status == 0 && out.error == 0)) return out;
  const int own_status = out.status;
  // The check is an honest lattice run: another integrand (its own
  // variable order and conditioning) and randomized rules. Whatever the
  // method's own estimate says, the method's value lies within its
  // distance from the check plus the check's error as often as the check
  // covers, so that sum is the error; the check is run to a part of the
  // tolerance, leaving the rest for the distance.
  const double no_shift[classic::kMaxClassicDimension] = {};
  // An answer already at status 1 needs only a covering error, not a
  // tolerance met: a tenth of the budget checks it.
  const int check_budget = own_status == 0 ? maxevl : maxevl / 10;
  const HonestOutcome check =
      honest_lattice(check_state, n, nu, lower, upper, infi, corr, no_shift, check_budget,
                     kCheckShare * epsabs, kCheckShare * epsrel);
  const double distance = fabs(out.value - check.value);
  out.error = fmax(out.error, distance + check.error);
  if (own_status != 0 || check.status != 0 ||
      !(out.error <= tolerance_of(epsabs, epsrel, out.value)))
    out.status = 1;
  return out;
}

}  // namespace ormid::honest
