#include "mvt/tilted/saddle_point.h"

#include <math.h>

#include "mvt/tilted/log_normal.h"

namespace ormid::tilted {

namespace {

constexpr int kMaxIterations = 500;
constexpr double kGradientTolerance = 1e-11;
constexpr double kConvergedGradient = 1e-7;

bool finite(double x) { return x - x == 0; }

double max_abs(const double* v, int count) {
  double m = 0;
  for (int i = 0; i < count; ++i) {
    const double a = fabs(v[i]);
    if (!(a <= m)) m = a;  // NaN wins
  }
  return m;
}

// Solves a x = b in place (a: count x count row-major, destroyed; b
// becomes x) by Gaussian elimination with partial pivoting. False when a
// pivot vanishes.
bool solve(double* a, double* b, int count, int* pivot) {
  for (int k = 0; k < count; ++k) {
    int p = k;
    double best = fabs(a[k * count + k]);
    for (int i = k + 1; i < count; ++i) {
      const double v = fabs(a[i * count + k]);
      if (v > best) {
        best = v;
        p = i;
      }
    }
    if (!(best > 1e-300)) return false;
    pivot[k] = p;
    if (p != k) {
      for (int j = 0; j < count; ++j) {
        const double t = a[k * count + j];
        a[k * count + j] = a[p * count + j];
        a[p * count + j] = t;
      }
      const double t = b[k];
      b[k] = b[p];
      b[p] = t;
    }
    const double inv = 1.0 / a[k * count + k];
    for (int i = k + 1; i < count; ++i) {
      const double l = a[i * count + k] * inv;
      if (l == 0) continue;
      for (int j = k + 1; j < count; ++j) a[i * count + j] -= l * a[k * count + j];
      b[i] -= l * b[k];
    }
  }
  for (int k = count - 1; k >= 0; --k) {
    double v = b[k];
    for (int j = k + 1; j < count; ++j) v -= a[k * count + j] * b[j];
    b[k] = v / a[k * count + k];
  }
  return true;
}

// The tilt eta of a tiny scale r is about -(nu - 1)/r and its equation
// -r + eta + phi/Phi(eta) = 0 balances terms of the size of r: weighed by
// |eta| it is of order one like the others, for the line search and the
// convergence test (the Newton step itself does not depend on weights).
double eta_weight(double eta) { return fabs(eta) > 1 ? fabs(eta) : 1.0; }

// The gradient the line search and the convergence test measure: g_r
// times r (the gradient in log r) and g_eta weighed as above.
void scale_gradient(const SaddleLayout& L, const double* y, double* grad) {
  grad[L.r_index] *= y[L.r_index];
  grad[L.eta_index] *= eta_weight(y[L.eta_index]);
}

// The gradient system in rho = log r in place of r: with g_r already
// multiplied by r (the callers keep it so), the Hessian's row and column
// of r are multiplied by r and its diagonal gains r g_r.
void to_log_scale(const SaddleLayout& L, const double* y, const double* grad, double* hess,
                  int m) {
  const int ri = L.r_index;
  const double r = y[ri];
  for (int i = 0; i < m; ++i) {
    hess[ri * m + i] *= r;
    hess[i * m + ri] *= r;
  }
  hess[ri * m + ri] += grad[ri];
}

// x * p for a possibly infinite limit x, with 0 * inf read as 0.
double times(double x, double p) { return p == 0 ? 0.0 : x * p; }

}  // namespace

SaddleLayout::SaddleLayout(const SequentialForm& f) {
  d = f.d;
  t = f.nu > 0;
  const int free_z = d > 0 ? d - 1 : 0;
  r_index = t ? free_z : -1;
  mu_offset = free_z + (t ? 1 : 0);
  eta_index = t ? mu_offset + free_z : -1;
  count = 2 * free_z + (t ? 2 : 0);
}

double chi_log_constant(double nu) {
  // lgamma_r: lgamma writes the global signgam, a race between threads.
  int sign;
  return -(0.5 * nu - 1) * M_LN2 - lgamma_r(0.5 * nu, &sign) + kLogSqrtTwoPi;
}

double psi_at(const SequentialForm& f, const SaddleLayout& L, const double* y, double* grad,
              double* hess, SaddleScratch& s) {
  const int d = L.d, m = L.count, n = f.n;
  if (grad)
    for (int i = 0; i < m; ++i) grad[i] = 0.0;
  if (hess)
    for (int i = 0; i < m * m; ++i) hess[i] = 0.0;
  const double root_nu = L.t ? sqrt(f.nu) : 1.0;
  const double scale = L.t ? y[L.r_index] / root_nu : 1.0;
  double psi = 0;
  for (int k = 0; k < d; ++k) {
    const double* row = f.unit + k * n;
    double c = 0;
    for (int j = 0; j < k; ++j) c += row[j] * y[j];
    const double mu = k < d - 1 ? y[L.mu_offset + k] : 0.0;
    const double lo = f.lower[k], hi = f.upper[k];
    const double lt = lo == -HUGE_VAL ? lo : lo * scale - c - mu;
    const double ut = hi == HUGE_VAL ? hi : hi * scale - c - mu;
    const double lz = log_interval(lt, ut);
    psi += lz;
    if (k < d - 1) psi += 0.5 * mu * mu - y[k] * mu;
    if (!grad) continue;
    const double pl = density_ratio(lt, lz), pu = density_ratio(ut, lz);
    const double fl = -pl, fu = pu;
    const double fll = times(lt, pl) - pl * pl;
    const double fuu = -times(ut, pu) - pu * pu;
    const double flu = pl * pu;
    // The unknowns that move this row's limits and by how much.
    int count = 0;
    for (int j = 0; j < k; ++j) {
      s.var[count] = j;
      s.alpha[count] = s.beta[count] = -row[j];
      ++count;
    }
    if (k < d - 1) {
      s.var[count] = L.mu_offset + k;
      s.alpha[count] = s.beta[count] = -1.0;
      ++count;
    }
    if (L.t) {
      s.var[count] = L.r_index;
      s.alpha[count] = lo == -HUGE_VAL ? 0.0 : lo / root_nu;
      s.beta[count] = hi == HUGE_VAL ? 0.0 : hi / root_nu;
      ++count;
    }
    for (int a = 0; a < count; ++a) {
      grad[s.var[a]] += fl * s.alpha[a] + fu * s.beta[a];
      if (!hess) continue;
      const double ga = fll * s.alpha[a] + flu * s.beta[a];
      const double gb = flu * s.alpha[a] + fuu * s.beta[a];
      double* h = hess + s.var[a] * m;
      for (int b = 0; b < count; ++b) h[s.var[b]] += ga * s.alpha[b] + gb * s.beta[b];
    }
  }
  for (int k = 0; k + 1 < d; ++k) {
    const int x = k, u = L.mu_offset + k;
    if (grad) {
      grad[x] -= y[u];
      grad[u] += y[u] - y[x];
    }
    if (hess) {
      hess[u * m + u] += 1.0;
      hess[x * m + u] -= 1.0;
      hess[u * m + x] -= 1.0;
    }
  }
  if (L.t) {
    const double r = y[L.r_index], eta = y[L.eta_index];
    const double nu1 = f.nu - 1.0;
    psi += chi_log_constant(f.nu) + (nu1 > 0 ? nu1 * log(r) : 0.0) - r * eta + tilt_log(eta);
    if (grad) {
      grad[L.r_index] += nu1 / r - eta;
      grad[L.eta_index] += -r + tilt_slope(eta);
      if (hess) {
        const int ri = L.r_index, ei = L.eta_index;
        hess[ri * m + ri] += -nu1 / (r * r);
        hess[ri * m + ei] -= 1.0;
        hess[ei * m + ri] -= 1.0;
        hess[ei * m + ei] += tilt_curve(eta);
      }
    }
  }
  return psi;
}

void find_saddle(const SequentialForm& f, Saddle& out, SaddleScratch& s, CancelFlag* cancel) {
  const SaddleLayout L(f);
  const int d = L.d, m = L.count, n = f.n;
  double* y = s.y;
  // Start: the scale where the largest limit the constraints push against
  // is of order one (the far tails of t are reached through small scales),
  // eta at its own stationary point for that scale, and every z at its
  // truncated conditional mean with mu = 0.
  double r0 = 1.0;
  if (L.t) {
    double reach = 1.0;
    for (int k = 0; k < d; ++k) {
      if (f.lower[k] != -HUGE_VAL && f.lower[k] > reach) reach = f.lower[k];
      if (f.upper[k] != HUGE_VAL && -f.upper[k] > reach) reach = -f.upper[k];
    }
    r0 = sqrt(f.nu) / reach;
    double eta = r0 > 1 ? r0 : -1 / r0;
    for (int k = 0; k < 60; ++k) {  // eta - r0 + phi/Phi(eta) = 0, increasing in eta
      const double h = exp(log_density(eta) - log_cdf(eta));
      const double g = eta - r0 + h, dg = 1 - h * (eta + h);
      if (!(dg > 0)) break;
      const double next = eta - g / dg;
      if (!finite(next) || fabs(next - eta) <= 1e-14 * (1 + fabs(eta))) break;
      eta = next;
    }
    y[L.r_index] = r0;
    y[L.eta_index] = eta;
  }
  const double scale = L.t ? r0 / sqrt(f.nu) : 1.0;
  for (int k = 0; k + 1 < d; ++k) {
    double c = 0;
    for (int j = 0; j < k; ++j) c += f.unit[k * n + j] * y[j];
    const double lo = f.lower[k], hi = f.upper[k];
    const double lt = lo == -HUGE_VAL ? lo : lo * scale - c;
    const double ut = hi == HUGE_VAL ? hi : hi * scale - c;
    const double lz = log_interval(lt, ut);
    y[k] = density_ratio(lt, lz) - density_ratio(ut, lz);
    if (!finite(y[k])) y[k] = 0;
    y[L.mu_offset + k] = 0.0;
  }
  out.converged = m == 0;
  out.iterations = 0;
  double norm = 0;
  if (m > 0) {
    psi_at(f, L, y, s.grad, s.hess, s);
    if (L.t) scale_gradient(L, y, s.grad);
    norm = max_abs(s.grad, m);
  }
  for (int it = 0; it < kMaxIterations && m > 0; ++it) {
    out.iterations = it + 1;
    if (cancelled(cancel)) break;
    if (norm <= kGradientTolerance) {
      out.converged = true;
      break;
    }
    if (L.t) to_log_scale(L, y, s.grad, s.hess, m);
    if (L.t) s.grad[L.eta_index] /= eta_weight(y[L.eta_index]);
    for (int i = 0; i < m; ++i) s.step[i] = -s.grad[i];
    if (!solve(s.hess, s.step, m, s.pivot)) {
      // A flat direction: fall back on the gradient itself.
      for (int i = 0; i < m; ++i) s.step[i] = -s.grad[i];
    }
    // Backtrack until the gradient shrinks; the scale moves in log r, so
    // it stays positive and its tiny values are as easy as its large ones.
    double t = 1.0;
    bool moved = false;
    for (int back = 0; back < 60; ++back, t *= 0.5) {
      for (int i = 0; i < m; ++i) s.trial[i] = y[i] + t * s.step[i];
      if (L.t) s.trial[L.r_index] = y[L.r_index] * exp(t * s.step[L.r_index]);
      if (L.t && !(s.trial[L.r_index] > 0 && finite(s.trial[L.r_index]))) continue;
      psi_at(f, L, s.trial, s.trial_grad, nullptr, s);
      if (L.t) scale_gradient(L, s.trial, s.trial_grad);
      const double trial_norm = max_abs(s.trial_grad, m);
      if (trial_norm < (1 - 1e-4 * t) * norm || (trial_norm <= norm && back > 40)) {
        moved = true;
        break;
      }
    }
    if (!moved) break;
    for (int i = 0; i < m; ++i) y[i] = s.trial[i];
    psi_at(f, L, y, s.grad, s.hess, s);
    if (L.t) scale_gradient(L, y, s.grad);
    norm = max_abs(s.grad, m);
  }
  // Rounding keeps some gradients from the last digits; a point this close
  // gives psi* to far better than the weights need.
  if (m > 0 && norm <= kConvergedGradient) out.converged = true;
  out.psi = psi_at(f, L, y, nullptr, nullptr, s);
  for (int k = 0; k < kMaxVariables; ++k) out.mu[k] = out.point[k] = 0.0;
  for (int k = 0; k + 1 < d; ++k) {
    out.point[k] = y[k];
    out.mu[k] = y[L.mu_offset + k];
  }
  out.r = L.t ? y[L.r_index] : 1.0;
  out.eta = L.t ? y[L.eta_index] : 0.0;
}

}  // namespace ormid::tilted
