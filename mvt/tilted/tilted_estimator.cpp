#include "mvt/tilted/tilted_estimator.h"

#include <math.h>

#include "mvt/lattice/lattice_tables.h"
#include "mvt/tilted/log_normal.h"

namespace ormid::tilted {

namespace {

// The first rule has 73 points (4672 evaluations with the replicates and
// antithetic partners); each later pass takes the next size, about 1.5
// times larger.
constexpr int kFirstSizeIndex = 3;
// The method is for relative accuracy: whatever the tolerances, it stops
// only once its error is within this fraction of the value.
constexpr double kRelativeFloor = 1e-2;
// Points of a replicate between two looks at the cancel flag (a power of
// 2): a point costs up to some 50 microseconds in 100 variables, and a look
// (a load, and a coarse clock when the calling thread reports) far less.
constexpr long long kCancelBlock = 32;
// The rounding of the log-space arithmetic: no error estimate below it.
double rounding_error(double log_value) { return 1e-14 * (1 + fabs(log_value)); }

double clamp_uniform(double u) {
  constexpr double kLow = 0x1p-60, kHigh = 1 - 0x1p-53;
  return u < kLow ? kLow : (u > kHigh ? kHigh : u);
}

// Error of log P from the estimate m and its error e (same scale).
double log_error_from(double m, double e) {
  if (!(m > 0) || !(e < m)) return HUGE_VAL;
  return -log1p(-e / m);
}

bool tolerance_met(const TiltedTolerance& tol, double log_scale, double mean, double error,
                   double log_error) {
  if (!(mean > 0)) return false;
  if (tol.log_target) return log_error <= (tol.abseps > tol.releps ? tol.abseps : tol.releps);
  if (!(error <= kRelativeFloor * mean)) return false;
  if (error <= tol.releps * mean) return true;
  // abseps against the error on the probability scale, compared in logs.
  return tol.abseps > 0 && (error == 0 || log(error) + log_scale <= log(tol.abseps));
}

}  // namespace

double log_weight(TiltedState& state, const double* u, double* z) {
  const SequentialForm& f = state.form;
  const Saddle& s = state.saddle;
  const int d = f.d, n = f.n;
  int next = 0;
  double logw = 0, scale = 1;
  if (f.nu > 0) {
    // r from the normal with mean eta truncated to r > 0: the offset above
    // -eta, formed directly (eta is far below 0 for the far tails of t).
    const double eta = s.eta;
    double r = upper_tail_offset(-eta, u[next++]);
    if (!(r > 0)) r = 0x1p-1074;
    logw += s.chi_constant + (f.nu > 1 ? (f.nu - 1) * log(r) : 0.0) - r * eta + s.tilt_at_eta;
    scale = r / sqrt(f.nu);
  }
  state.scale = scale;
  for (int k = 0; k < d; ++k) {
    const double* row = f.unit + k * n;
    double c = 0;
    for (int j = 0; j < k; ++j) c += row[j] * z[j];
    const double mu = k < d - 1 ? s.mu[k] : 0.0;
    const double lo = f.lower[k], hi = f.upper[k];
    const double lt = lo == -HUGE_VAL ? lo : lo * scale - c - mu;
    const double ut = hi == HUGE_VAL ? hi : hi * scale - c - mu;
    const double lz = log_interval(lt, ut);
    if (lz == -HUGE_VAL) return -HUGE_VAL;
    logw += lz;
    if (k == d - 1) break;
    z[k] = mu + truncated_inverse(lt, ut, lz, u[next++]);
    logw += mu * (0.5 * mu - z[k]);
  }
  return logw;
}

bool prepare_tilted(TiltedState& state, int n, double nu, const double* lower, const double* upper,
                    const int* infi, const double* corr) {
  SequentialForm& f = state.form;
  if (!build_sequential_form(n, nu, lower, upper, infi, corr, f, state.form_scratch))
    return false;
  // The t case tilts the scale even without constrained variables.
  if (f.d > 0 || nu > 0) find_saddle(f, state.saddle, state.saddle_scratch, state.cancel);
  if (f.nu > 0) {
    state.saddle.chi_constant = chi_log_constant(f.nu);
    state.saddle.tilt_at_eta = tilt_log(state.saddle.eta);
  }
  return true;
}

bool tilted_probability(TiltedState& state, int n, double nu, const double* lower,
                        const double* upper, const int* infi, const double* corr,
                        const TiltedTolerance& tol, TiltedAnswer& a) {
  if (!prepare_tilted(state, n, nu, lower, upper, infi, corr)) return false;
  estimate_tilted(state, tol, a);
  return true;
}

void estimate_tilted(TiltedState& state, const TiltedTolerance& tol, TiltedAnswer& a) {
  const SequentialForm& f = state.form;
  const double nu = f.nu;
  a.evaluations = 0;
  a.status = 0;
  if (f.d == 0) {
    a.log_value = a.log_error = a.error = 0.0;
    a.value = 1.0;
    a.log_bound = 0.0;
    a.saddle_converged = true;
    return;
  }
  const double scale = state.saddle.psi;
  a.log_bound = scale;
  a.saddle_converged = state.saddle.converged;
  const int dim = f.d - 1 + (nu > 0 ? 1 : 0);
  if (!(scale > -HUGE_VAL) && state.saddle.converged) {
    // The bound exp(psi*) is below every double, log P below the range of
    // doubles too: P is 0 to within the smallest positive double, log P
    // has no answer.
    a.log_value = -HUGE_VAL;
    a.log_error = HUGE_VAL;
    a.value = 0.0;
    a.error = 0x1p-1074;
    a.status = tol.log_target || !(a.error <= tol.abseps) ? 1 : 0;
    return;
  }
  if (dim == 0) {
    // One normal variable: the interval itself, to the rounding of the
    // log-space functions (which can exceed a tolerance for limits beyond
    // 1e6, and is unbounded where even log P overflows).
    a.log_value = scale;
    a.log_error = rounding_error(scale);
    a.value = exp(scale);
    a.error = a.value * a.log_error;
    const double log_tol = tol.abseps > tol.releps ? tol.abseps : tol.releps;
    const bool met = tol.log_target
                         ? a.log_error <= log_tol
                         : (a.error <= tol.abseps || a.log_error <= tol.releps);
    a.status = scale > -HUGE_VAL && met ? 0 : 1;
    return;
  }
  double weighted_sum = 0, weight_total = 0, variance_sum = 0;
  double mean = 0, error = 0, log_err = HUGE_VAL;
  int size_index = kFirstSizeIndex;
  a.status = 1;
  for (;;) {
    if (cancelled(state.cancel)) break;
    const int p = lattice::kLatticeSizes[size_index - 1];
    const long long c = dim >= 2 ? lattice::lattice_multiplier(size_index, dim) : 1;
    state.generator[0] = 1;
    for (int i = 1; i < dim; ++i) state.generator[i] = (state.generator[i - 1] * c) % p;
    double pass_mean = 0, pass_square = 0;
    for (int rep = 0; rep < kReplicates; ++rep) {
      if (cancel_raised(state.cancel)) break;  // what follows is discarded
      for (int i = 0; i < dim; ++i) state.shift[i] = next_uniform(state.uniform);
      double sum = 0;
      for (long long k = 1; k <= p; ++k) {
        if ((k & (kCancelBlock - 1)) == 0 && cancelled(state.cancel)) break;
        for (int i = 0; i < dim; ++i) {
          double t = static_cast<double>((k * state.generator[i]) % p) / p + state.shift[i];
          if (t >= 1) t -= 1;
          state.point[i] = clamp_uniform(fabs(2 * t - 1));
        }
        sum += exp(log_weight(state, state.point, state.z) - scale);
        for (int i = 0; i < dim; ++i) state.point[i] = clamp_uniform(1 - state.point[i]);
        sum += exp(log_weight(state, state.point, state.z) - scale);
      }
      const double value = sum / (2.0 * p);
      const double delta = value - pass_mean;
      pass_mean += delta / (rep + 1);
      pass_square += delta * (value - pass_mean);
    }
    a.evaluations += 2LL * kReplicates * p;
    // Passes are combined with weights fixed in advance (their sizes), not
    // by their own variance estimates, which would favour the passes that
    // happened to look precise.
    const double pass_variance = pass_square / (kReplicates - 1) / kReplicates;
    weighted_sum += p * pass_mean;
    weight_total += p;
    variance_sum += static_cast<double>(p) * p * pass_variance;
    mean = weighted_sum / weight_total;
    error = kTailFactor * kReplicateQuantile * sqrt(variance_sum) / weight_total;
    const double lv = mean > 0 ? scale + log(mean) : -HUGE_VAL;
    log_err = log_error_from(mean, error);
    if (log_err < rounding_error(lv)) log_err = rounding_error(lv);
    // Without the saddle point the proposal may miss the region that
    // carries the probability, and the replicates cannot tell: no status 0.
    if (state.saddle.converged && tolerance_met(tol, scale, mean, error, log_err)) {
      a.status = 0;
      break;
    }
    if (size_index < lattice::kLatticeSizeCount) ++size_index;
    const int64_t next = 2LL * kReplicates * lattice::kLatticeSizes[size_index - 1];
    if (a.evaluations + next > tol.maxevl) break;
  }
  a.log_value = mean > 0 ? scale + log(mean) : -HUGE_VAL;
  a.log_error = state.saddle.converged ? log_err : HUGE_VAL;
  // log P below the range of doubles: not an answer.
  if (!(a.log_value > -HUGE_VAL)) {
    a.status = 1;
    a.log_error = HUGE_VAL;
  }
  a.value = exp(a.log_value);
  a.error = state.saddle.converged ? error * exp(scale) : HUGE_VAL;
  if (a.error < a.value * rounding_error(a.log_value))
    a.error = a.value * rounding_error(a.log_value);
  // A value below the smallest double: report the smallest positive error.
  if (a.value == 0 && mean > 0 && a.error == 0) a.error = 0x1p-1074;
}

}  // namespace ormid::tilted
