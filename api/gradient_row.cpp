#include "api/gradient_row.h"

#include <math.h>
#include <stdlib.h>

#include <new>

namespace ormid::api {

namespace {

constexpr double kLogInvSqrt2Pi = -0.918938533204672741780329736406;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.141592653589793238462643383280;

// A conditional variance at or below this fixes the variable at its
// conditional mean (a correlation of +-1 with the given variables).
constexpr double kFixedVariance = 1e-13;

double correlation(const SharedForm& f, int i, int j) {
  if (i == j) return 1.0;
  if (i < j) {
    const int k = i;
    i = j;
    j = k;
  }
  return f.corr[i * (i - 1) / 2 + j];
}

bool has_lower(int code) { return code >= 1; }
bool has_upper(int code) { return code == 0 || code >= 2; }

// Densities of one and two standardized variables, normal or t with nu
// degrees of freedom.
struct Densities {
  int nu;
  double log_c1;  // log of the univariate t constant

  explicit Densities(int nu_) : nu(nu_), log_c1(0) {
    if (nu > 0) {
      int sign;
      log_c1 = lgamma_r((nu + 1) / 2.0, &sign) - lgamma_r(nu / 2.0, &sign) -
               0.5 * log(nu * kPi);
    }
  }

  double log_one(double x) const {
    if (nu == 0) return kLogInvSqrt2Pi - 0.5 * x * x;
    return log_c1 - 0.5 * (nu + 1) * log1p(x * x / nu);
  }

  // The log of the bivariate density at (x, y) with correlation r; q
  // receives the quadratic form (x, y) R^-1 (x, y)'.
  double log_two(double x, double y, double r, double& q) const {
    const double d = 1 - r * r;
    q = (x * x - 2 * r * x * y + y * y) / d;
    const double c = -log(kTwoPi) - 0.5 * log(d);
    if (nu == 0) return c - 0.5 * q;
    // Gamma(nu/2 + 1) / Gamma(nu/2) = nu/2 leaves 1 / (2 pi sqrt(d)).
    return c - 0.5 * (nu + 2) * log1p(q / nu);
  }
};

// The other variables given `count` (1 or 2) variables g at the values x:
// each keeps its limits shifted by its conditional mean and divided by the
// square root of scale times its conditional variance; their correlations
// are the partial correlations. Variables with both limits infinite drop
// out. Returns false when a variable the condition fixes lies outside its
// interval, so the conditional probability is 0.
bool condition(const SharedForm& form, const RowForm& row, int count, const int* g,
               const double* x, int nu, double scale, GradientWork& w) {
  const int n = form.n;
  double a00 = 1, a01 = 0, a11 = 1;  // inverse of the given variables' correlations
  if (count == 2) {
    const double r = correlation(form, g[0], g[1]);
    const double d = 1 - r * r;
    a00 = 1 / d;
    a01 = -r / d;
    a11 = 1 / d;
  }
  int m = 0;
  for (int k = 0; k < n; ++k) {
    if (k == g[0] || (count == 2 && k == g[1])) continue;
    const int code = row.infi[k];
    if (code < 0) continue;
    const double c0 = correlation(form, k, g[0]);
    const double c1 = count == 2 ? correlation(form, k, g[1]) : 0.0;
    const double b0 = count == 2 ? a00 * c0 + a01 * c1 : c0;
    const double b1 = count == 2 ? a01 * c0 + a11 * c1 : 0.0;
    const double mean = count == 2 ? b0 * x[0] + b1 * x[1] : b0 * x[0];
    const double var = count == 2 ? 1 - (b0 * c0 + b1 * c1) : 1 - b0 * c0;
    if (var <= kFixedVariance) {
      if ((has_lower(code) && mean < row.lower[k]) || (has_upper(code) && mean > row.upper[k]))
        return false;
      continue;
    }
    w.kept[m] = k;
    w.shift[m] = mean;
    w.spread[m] = var;
    w.coef[2 * m] = b0;
    w.coef[2 * m + 1] = b1;
    ++m;
  }
  SharedForm& c = w.given;
  RowForm& cr = w.given_row;
  c.n = m;
  c.method = form.method;
  c.nu = nu;
  c.df = nu;
  c.real_df = 0.0;
  c.scaled = false;
  c.has_nc = false;
  c.mean = nullptr;
  cr.empty = false;
  for (int p = 0; p < m; ++p) {
    const int k = w.kept[p];
    const double sd = sqrt(scale * w.spread[p]);
    cr.infi[p] = row.infi[k];
    cr.lower[p] = has_lower(row.infi[k]) ? (row.lower[k] - w.shift[p]) / sd : 0.0;
    cr.upper[p] = has_upper(row.infi[k]) ? (row.upper[k] - w.shift[p]) / sd : 0.0;
    c.sd[p] = 1.0;
    c.nc[p] = 0.0;
    for (int q = 0; q < p; ++q) {
      const int l = w.kept[q];
      double r = correlation(form, k, l) - w.coef[2 * p] * correlation(form, l, g[0]);
      if (count == 2) r -= w.coef[2 * p + 1] * correlation(form, l, g[1]);
      r /= sqrt(w.spread[p] * w.spread[q]);
      if (r > 1) r = 1;
      if (r < -1) r = -1;
      c.corr[p * (p - 1) / 2 + q] = r;
    }
  }
  return true;
}

struct Tally {
  int status = ORMID_STATUS_MET;
  int64_t evaluations = 0;
  int code = ORMID_OK;
  bool cancelled = false;  // the cancel flag stopped a probability or was raised between them

  bool stopped() const { return code != ORMID_OK || cancelled; }

  void add(const RowAnswer& a) {
    if (a.cancelled) cancelled = true;
    if (a.status > status) status = a.status;
    if (evaluations >= 0) evaluations = a.evaluations < 0 ? -1 : evaluations + a.evaluations;
    if (a.code != ORMID_OK && code == ORMID_OK) code = a.code;
  }
};

// The conditional probability of w.given as log Pc and the absolute error
// of log Pc; false on an error code or a cancel (in tally). The flag is
// asked before every conditional probability as well as inside it.
bool solve_given(MethodStates& s, GradientWork& w, const Tolerances& t, CancelFlag* cancel,
                 Tally& tally, double& log_value, double& log_error) {
  if (cancelled(cancel)) {
    tally.cancelled = true;
    return false;
  }
  if (w.given.n == 0) {
    log_value = 0;
    log_error = 0;
    return true;
  }
  const RowAnswer a = solve_row(s, w.given, w.given_row, t, cancel);
  tally.add(a);
  log_value = a.log_value;
  log_error = a.log_error;
  return a.code == ORMID_OK && !a.cancelled;
}

// f Pc / P from logarithms (P and Pc may lie below the smallest double),
// and its error from the error of log Pc.
void term(double log_f, double log_pc, double log_pc_error, double log_p, double& value,
          double& error) {
  if (log_pc == -HUGE_VAL) {
    value = error = 0;
    return;
  }
  value = exp(log_f + log_pc - log_p);
  error = value * expm1(log_pc_error);
}

void fill(int n, const GradientOutputs& out, double v) {
  double* vectors[] = {out.d_lower, out.d_upper, out.d_mean, out.e_lower, out.e_upper, out.e_mean};
  for (double* p : vectors)
    if (p)
      for (int i = 0; i < n; ++i) p[i] = v;
  double* matrices[] = {out.d_cov, out.e_cov};
  for (double* p : matrices)
    if (p)
      for (int i = 0; i < n * n; ++i) p[i] = v;
}

}  // namespace

void gradient_not_computed(int n, const GradientOutputs& out) { fill(n, out, __builtin_nan("")); }

namespace {

// A row the cancel flag stopped: no answer, whatever was reached.
GradientAnswer not_computed_answer(int n, const GradientOutputs& out) {
  gradient_not_computed(n, out);
  const double nan = __builtin_nan("");
  return GradientAnswer{nan, nan, ORMID_STATUS_NOT_COMPUTED, 0, ORMID_OK};
}

}  // namespace

GradientWork* create_gradient_work() {
  void* p = malloc(sizeof(GradientWork));
  return p ? new (p) GradientWork() : nullptr;
}

void free_gradient_work(GradientWork* w) { free(w); }

GradientAnswer gradient_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                            const Tolerances& t, GradientWork& w, const GradientOutputs& out,
                            CancelFlag* cancel) {
  const int n = form.n;
  const double nan = __builtin_nan("");
  GradientAnswer answer{-HUGE_VAL, 0.0, ORMID_STATUS_MET, 0, ORMID_OK};
  fill(n, out, 0.0);
  if (row.empty) return answer;  // P = 0 however the problem moves: a flat gradient
  // An interval of zero width: P = 0, and log P falls to -inf as the
  // interval closes, so its upper limit has slope +inf and its lower -inf.
  bool collapsed = false;
  for (int i = 0; i < n; ++i) {
    if (row.infi[i] >= 2 && row.lower[i] == row.upper[i]) {
      collapsed = true;
      if (out.d_upper) out.d_upper[i] = HUGE_VAL;
      if (out.d_lower) out.d_lower[i] = -HUGE_VAL;
    }
  }
  if (collapsed) return answer;

  const double releps = t.releps > 0 ? t.releps : kGradientRelativeTolerance;
  Tally tally;
  RowAnswer whole =
      solve_row(s, form, row, Tolerances{t.maxevl, 0.0, releps, t.error_rule}, cancel);
  tally.add(whole);
  const SharedForm* problem = &form;
  if (whole.code == ORMID_OK && !whole.cancelled && whole.status == ORMID_STATUS_BUDGET &&
      form.method == ORMID_LATTICE && !form.has_nc) {
    // The lattice method cannot reach the relative tolerance, as in the
    // tails: P and every conditional probability, which is small there
    // too, go through the tilted method, whose error is relative however
    // small P is (it hands nearly dependent variables back to the lattice
    // method).
    w.tail = form;
    w.tail.method = ORMID_TILTED;
    problem = &w.tail;
    tally.status = ORMID_STATUS_MET;
    whole = solve_row(s, w.tail, row, Tolerances{t.maxevl, 0.0, releps, t.error_rule}, cancel);
    tally.add(whole);
  }
  if (whole.cancelled) return not_computed_answer(n, out);
  answer.method = whole.method;
  if (whole.code != ORMID_OK || !(whole.log_value > -HUGE_VAL)) {
    // An error, or a probability that is not a positive number: no
    // logarithm and no gradient to give.
    gradient_not_computed(n, out);
    answer.log_value = whole.code != ORMID_OK ? nan : -HUGE_VAL;
    answer.log_error = whole.code != ORMID_OK ? nan : HUGE_VAL;
    answer.status = whole.code != ORMID_OK ? ORMID_STATUS_INVALID_ROW : ORMID_STATUS_BUDGET;
    answer.evaluations = tally.evaluations;
    answer.code = whole.code;
    return answer;
  }
  // Every derivative below is kept divided by P.
  const double log_p = whole.log_value;
  const Densities density(form.nu);
  const int nu = form.nu;

  // Limits: dP/du_i = f(u_i) P(others in their intervals | X_i = u_i).
  for (int i = 0; i < n; ++i) {
    w.d_upper[i] = w.d_lower[i] = w.e_upper[i] = w.e_lower[i] = 0;
    for (int side = 0; side < 2; ++side) {
      const int code = row.infi[i];
      if (side == 0 ? !has_upper(code) : !has_lower(code)) continue;
      const double x = side == 0 ? row.upper[i] : row.lower[i];
      const double log_f = density.log_one(x);
      if (log_f == -HUGE_VAL) continue;
      const double scale = nu > 0 ? (nu + x * x) / (nu + 1) : 1.0;
      double log_pc = -HUGE_VAL, log_pc_error = 0;
      const Tolerances given{t.maxevl, exp(log(kGradientTermFloor) + log_p - log_f), releps,
                             t.error_rule};
      if (condition(*problem, row, 1, &i, &x, nu > 0 ? nu + 1 : 0, scale, w) &&
          !solve_given(s, w, given, cancel, tally, log_pc, log_pc_error))
        break;
      double value, error;
      term(log_f, log_pc, log_pc_error, log_p, value, error);
      (side == 0 ? w.d_upper[i] : w.d_lower[i]) = side == 0 ? value : -value;
      (side == 0 ? w.e_upper[i] : w.e_lower[i]) = error;
    }
    if (tally.stopped()) break;
  }

  // Correlations: over the four corners of the pair, the bivariate density
  // times the probability of the others given both (see ormid.h for the t
  // form of the identity).
  const bool want_cov = out.d_cov || out.e_cov;
  for (int i = 1; i < n && want_cov && !tally.stopped(); ++i) {
    for (int j = 0; j < i && !tally.stopped(); ++j) {
      const int k = i * (i - 1) / 2 + j;
      w.d_corr[k] = w.e_corr[k] = 0;
      const int ci = row.infi[i], cj = row.infi[j];
      if (ci < 0 || cj < 0) continue;
      const double r = correlation(form, i, j);
      if (1 - r * r <= kFixedVariance) {
        // P has no derivative in a correlation of +-1.
        w.d_corr[k] = w.e_corr[k] = nan;
        continue;
      }
      for (int si = 0; si < 2; ++si) {
        if (si == 0 ? !has_upper(ci) : !has_lower(ci)) continue;
        for (int sj = 0; sj < 2; ++sj) {
          if (sj == 0 ? !has_upper(cj) : !has_lower(cj)) continue;
          const int given[2] = {i, j};
          const double x[2] = {si == 0 ? row.upper[i] : row.lower[i],
                               sj == 0 ? row.upper[j] : row.lower[j]};
          double q = 0;
          const double log_f = density.log_two(x[0], x[1], r, q);
          const double factor = nu > 0 ? (nu + q) / nu : 1.0;
          const double log_weight = log_f + log(factor);
          if (log_weight == -HUGE_VAL) continue;
          double log_pc = -HUGE_VAL, log_pc_error = 0;
          const Tolerances tol{t.maxevl, exp(log(kGradientTermFloor) + log_p - log_weight),
                               releps, t.error_rule};
          if (condition(*problem, row, 2, given, x, nu, factor, w) &&
              !solve_given(s, w, tol, cancel, tally, log_pc, log_pc_error))
            break;
          double value, error;
          term(log_weight, log_pc, log_pc_error, log_p, value, error);
          w.d_corr[k] += si == sj ? value : -value;
          w.e_corr[k] += error;
        }
        if (tally.stopped()) break;
      }
    }
  }

  if (tally.cancelled) return not_computed_answer(n, out);
  answer.status = tally.status;
  answer.evaluations = tally.evaluations;
  answer.code = tally.code;
  if (tally.code != ORMID_OK) {
    gradient_not_computed(n, out);
    answer.log_value = answer.log_error = nan;
    answer.status = ORMID_STATUS_INVALID_ROW;
    return answer;
  }
  answer.log_value = log_p;
  answer.log_error = whole.log_error;

  // From dP/P in standardized units to d log P in the caller's: divide by
  // the standard deviations; the relative error of P adds to every
  // component's own.
  const double rel = expm1(whole.log_error);
  for (int i = 0; i < n; ++i) {
    const double sd = form.sd[i];
    const double gu = w.d_upper[i] / sd, gl = w.d_lower[i] / sd;
    const double eu = w.e_upper[i] / sd + fabs(gu) * rel;
    const double el = w.e_lower[i] / sd + fabs(gl) * rel;
    if (out.d_upper) out.d_upper[i] = gu;
    if (out.d_lower) out.d_lower[i] = gl;
    if (out.e_upper) out.e_upper[i] = eu;
    if (out.e_lower) out.e_lower[i] = el;
    const double gm = -(gu + gl);
    if (out.d_mean) out.d_mean[i] = gm;
    if (out.e_mean) out.e_mean[i] = (w.e_upper[i] + w.e_lower[i]) / sd + fabs(gm) * rel;
  }
  if (!want_cov) return answer;
  for (int i = 0; i < n; ++i) {
    // The variance moves the standardized limits and the correlations of
    // variable i: d/dS_ii = -1/(2 S_ii) (b dP/db + a dP/da + sum_j r_ij dP/dr_ij).
    const int code = row.infi[i];
    double sum = 0, err = 0;
    if (has_upper(code)) {
      sum += row.upper[i] * w.d_upper[i];
      err += fabs(row.upper[i]) * w.e_upper[i];
    }
    if (has_lower(code)) {
      sum += row.lower[i] * w.d_lower[i];
      err += fabs(row.lower[i]) * w.e_lower[i];
    }
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const int k = i > j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i;
      const double r = correlation(form, i, j);
      sum += r * w.d_corr[k];
      err += fabs(r) * w.e_corr[k];
      const double sij = form.sd[i] * form.sd[j];
      if (j < i) {
        const double g = w.d_corr[k] / sij;
        const double e = w.e_corr[k] / sij + fabs(g) * rel;
        if (out.d_cov) out.d_cov[i * n + j] = out.d_cov[j * n + i] = g;
        if (out.e_cov) out.e_cov[i * n + j] = out.e_cov[j * n + i] = e;
      }
    }
    const double var = form.sd[i] * form.sd[i];
    const double g = -sum / (2 * var);
    if (out.d_cov) out.d_cov[i * n + i] = g;
    if (out.e_cov) out.e_cov[i * n + i] = err / (2 * var) + fabs(g) * rel;
  }
  return answer;
}

}  // namespace ormid::api
