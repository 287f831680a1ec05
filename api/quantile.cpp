// ormid_quantile: the equicoordinate quantile by Brent's method. Every
// trial value is evaluated on fresh method states started at stream 0 of
// the context's seed (common random numbers), so the probability is one
// deterministic function of the trial value.
#include <float.h>
#include <math.h>

#include "api/call_checks.h"
#include "api/context.h"
#include "api/problem_form.h"
#include "api/solve_row.h"
#include "api/univariate_quantile.h"
#include "common/export.h"

namespace ormid::api {
namespace {

constexpr int kMaxIterations = 100;
constexpr int kMaxWidenings = 60;

struct Trial {
  double g;      // signed so that it increases with q: +-(P(q) - p)
  double p;      // P(q)
  double error;  // its error estimate
  int status;
};

struct QuantileSearch {
  const ormid_context* context;
  MethodStates* states;
  const SharedForm* form;
  Tolerances tolerances;
  double target;
  int tail;
  int evaluations_made = 0;
  int64_t evaluations = 0;  // -1 once a method did not count
  int code = ORMID_OK;

  Trial at(double q, uint64_t stream = 0) {
    const int n = form->n;
    double lower[kMaxDimension];
    double upper[kMaxDimension];
    int infi[kMaxDimension];
    for (int i = 0; i < n; ++i) {
      lower[i] = tail == ORMID_TAIL_BOTH ? -q : q;
      upper[i] = q;
      infi[i] = tail == ORMID_TAIL_LOWER ? 0 : (tail == ORMID_TAIL_UPPER ? 1 : 2);
    }
    Trial t{__builtin_nan(""), __builtin_nan(""), __builtin_nan(""), ORMID_STATUS_INVALID_ROW};
    RowForm row;
    int c = form_row(*form, lower, upper, infi, form->mean, row);
    RowAnswer a{};
    if (c == ORMID_OK) {
      start_stream(*context, *states, form->method, stream);
      a = solve_row(*states, *form, row, tolerances);
      c = a.code;
    }
    ++evaluations_made;
    if (c != ORMID_OK) {
      if (code == ORMID_OK) code = c;
      return t;
    }
    if (evaluations >= 0) evaluations = a.evaluations < 0 ? -1 : evaluations + a.evaluations;
    t.p = a.value;
    t.error = a.error;
    t.status = a.status;
    t.g = tail == ORMID_TAIL_UPPER ? target - a.value : a.value - target;
    return t;
  }
};

// A bracket from the univariate bound (no coordinate may fall short of the
// target alone) and the Bonferroni bound (the coordinates' misses add up).
void initial_bracket(const SharedForm& f, double p, int tail, double* lo, double* hi) {
  const int n = f.n;
  const double miss = 1 - p;
  *lo = *hi = 0;
  for (int i = 0; i < n; ++i) {
    const double mu = f.mean ? f.mean[i] : 0.0;
    const double s = f.sd[i];
    double a;
    double b;
    if (tail == ORMID_TAIL_LOWER) {
      a = mu + s * standard_quantile(f.nu, p);
      b = mu + s * standard_quantile(f.nu, 1 - miss / n);
    } else if (tail == ORMID_TAIL_UPPER) {
      a = mu + s * standard_quantile(f.nu, miss / n);
      b = mu + s * standard_quantile(f.nu, 1 - p);
    } else {
      a = s * standard_quantile(f.nu, (1 + p) / 2);
      b = fabs(mu) + s * standard_quantile(f.nu, 1 - miss / (2 * n));
    }
    if (i == 0) {
      *lo = a;
      *hi = b;
    } else if (tail == ORMID_TAIL_UPPER) {
      *lo = fmin(*lo, a);
      *hi = fmin(*hi, b);
    } else {
      *lo = fmax(*lo, a);
      *hi = fmax(*hi, b);
    }
  }
  if (*lo > *hi) {
    const double t = *lo;
    *lo = *hi;
    *hi = t;
  }
}

double largest_sd(const SharedForm& f) {
  double s = 0;
  for (int i = 0; i < f.n; ++i) s = fmax(s, f.sd[i]);
  return s;
}

// The absolute tolerance on q: the caller's, or a tenth of the q error
// that the probability's tolerance implies at the current slope.
double q_tolerance(double requested, const Tolerances& t, double p, double slope) {
  if (requested > 0) return requested;
  const double eps_p = fmax(t.abseps, t.releps * p);
  if (!(slope > 0) || !(eps_p > 0)) return 1e-10;
  return fmax(0.1 * eps_p / slope, 1e-12);
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

extern "C" ORMID_EXPORT int ormid_quantile(ormid_context* context, const ormid_problem* problem,
                                           double p, int tail, double tolerance,
                                           const ormid_options* options,
                                           ormid_quantile_result* result) {
  if (!context || !result) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(result)) return ORMID_ERR_STRUCT_SIZE;
  const double nan = __builtin_nan("");
  result->quantile = result->error = result->probability = result->probability_error = nan;
  result->status = ORMID_STATUS_INVALID_ROW;
  result->iterations = 0;
  result->evaluations = 0;
  result->seed = context->seed;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code != ORMID_OK) return code;
  if (!(p > 0 && p < 1)) return ORMID_ERR_PROBABILITY;
  if (tail != ORMID_TAIL_LOWER && tail != ORMID_TAIL_UPPER && tail != ORMID_TAIL_BOTH)
    return ORMID_ERR_TAIL;
  if (!(tolerance >= 0)) return ORMID_ERR_OPTIONS;
  code = form_shared(*problem, *context->form, context->work);
  if (code != ORMID_OK) return code;
  if (problem->mean) {
    for (int i = 0; i < problem->dimension; ++i)
      if (problem->mean[i] - problem->mean[i] != 0) return ORMID_ERR_MEAN;
  }
  if (reserve_workers(*context, 1) < 1) return ORMID_ERR_NO_MEMORY;

  const SharedForm& form = *context->form;
  const bool honest = call.tolerances.error_rule == ORMID_ERROR_RULE_HONEST;
  Tolerances tolerances = call.tolerances;
  // Under the honest rule the probability's tolerance follows the target:
  // at most 1 % of the smaller of p and 1 - p, so that a tail quantile is
  // not settled by an absolute tolerance larger than its own probability.
  if (honest) tolerances.abseps = fmin(tolerances.abseps, 0.01 * fmin(p, 1 - p));
  QuantileSearch search{context, context->workers[0], &form, tolerances, p, tail};
  double a = 0;
  double b = 0;
  initial_bracket(form, p, tail, &a, &b);
  double step = fmax(b - a, 0.1 * largest_sd(form));
  Trial ta = search.at(a);
  Trial tb = search.at(b);
  // Widen until the probability brackets the target (sampling error, or
  // non-centralities the bounds do not know of, may leave it outside).
  for (int k = 0; k < kMaxWidenings && search.code == ORMID_OK && !(ta.g <= 0 && tb.g >= 0);
       ++k) {
    if (!(ta.g <= 0)) {
      a -= step;
      if (tail == ORMID_TAIL_BOTH && a < 0) a = 0;
      ta = search.at(a);
    }
    if (!(tb.g >= 0)) {
      b += step;
      tb = search.at(b);
    }
    step *= 2;
  }
  if (search.code != ORMID_OK) return search.code;
  if (!(ta.g <= 0 && tb.g >= 0)) return ORMID_ERR_NO_ROOT;

  // Brent's method: inverse quadratic interpolation, secant steps and
  // bisection, keeping the root bracketed by b and c.
  Trial tc = ta;
  double c = a;
  double d = b - a;
  double e = d;
  int iterations = 0;
  for (; iterations < kMaxIterations; ++iterations) {
    if ((tb.g > 0 && tc.g > 0) || (tb.g < 0 && tc.g < 0)) {
      c = a;
      tc = ta;
      d = e = b - a;
    }
    if (fabs(tc.g) < fabs(tb.g)) {
      a = b;
      b = c;
      c = a;
      ta = tb;
      tb = tc;
      tc = ta;
    }
    const double slope = c != b ? fabs((tc.g - tb.g) / (c - b)) : 0.0;
    const double tol =
        2 * DBL_EPSILON * fabs(b) + 0.5 * q_tolerance(tolerance, tolerances, p, slope);
    const double xm = 0.5 * (c - b);
    if (fabs(xm) <= tol || tb.g == 0) break;
    if (fabs(e) >= tol && fabs(ta.g) > fabs(tb.g)) {
      const double s = tb.g / ta.g;
      double pp;
      double qq;
      if (a == c) {
        pp = 2 * xm * s;
        qq = 1 - s;
      } else {
        const double q0 = ta.g / tc.g;
        const double r = tb.g / tc.g;
        pp = s * (2 * xm * q0 * (q0 - r) - (b - a) * (r - 1));
        qq = (q0 - 1) * (r - 1) * (s - 1);
      }
      if (pp > 0) qq = -qq; else pp = -pp;
      if (2 * pp < fmin(3 * xm * qq - fabs(tol * qq), fabs(e * qq))) {
        e = d;
        d = pp / qq;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    ta = tb;
    b += fabs(d) > tol ? d : (xm > 0 ? tol : -tol);
    tb = search.at(b);
    if (search.code != ORMID_OK) return search.code;
  }
  const double bracket = fabs(c - b);

  // The density dP/dq at the root by a central difference on the same
  // random numbers, for the error estimate of q.
  double h = 0.02 * largest_sd(form);
  double left = b - h;
  if (tail == ORMID_TAIL_BOTH && left < 0) left = 0;
  const Trial tl = search.at(left);
  const Trial tr = search.at(b + h);
  if (search.code != ORMID_OK) return search.code;
  const double density = fabs(tr.p - tl.p) / (b + h - left);

  result->quantile = b;
  result->probability = tb.p;
  result->probability_error = tb.error;
  if (honest) {
    // An independent estimate at b (stream 1 of the seed) checks the
    // probability's error: |P0 - P| <= |P0 - P1| + error1 whenever error1
    // covers P1, so the larger of the two bounds fails only when both
    // estimates' errors fail at once.
    const Trial check = search.at(b, 1);
    if (search.code != ORMID_OK) return search.code;
    const double probability_error =
        fmax(tb.error, fabs(check.p - tb.p) + check.error);
    result->probability_error = probability_error;
    // The root of the true probability lies within (error + the residual
    // left at b) / density of b. The smaller one-sided slope is taken, so
    // that a density falling off in a tail, or a step of the estimate,
    // never makes the interval too short.
    const double left_slope = b > left ? fabs(tb.p - tl.p) / (b - left) : density;
    const double right_slope = fabs(tr.p - tb.p) / h;
    const double slope = fmin(density, fmin(left_slope, right_slope));
    result->error =
        (slope > 0 ? (probability_error + fabs(tb.p - p)) / slope : HUGE_VAL) + bracket;
  } else {
    result->error = (density > 0 ? tb.error / density : HUGE_VAL) + bracket;
  }
  result->status = iterations < kMaxIterations ? tb.status : ORMID_STATUS_BUDGET;
  result->iterations = search.evaluations_made;
  result->evaluations = search.evaluations;
  return ORMID_OK;
}
