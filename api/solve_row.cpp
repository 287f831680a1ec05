#include "api/solve_row.h"

#include <float.h>
#include <math.h>

#include "api/auto_choice.h"
#include "api/closed_forms.h"
#include "api/honest_sampling.h"
#include "api/tail_reflection.h"
#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/tilted/tilted_estimator.h"

namespace ormid::api {

void attach_cancel_flag(MethodStates& s, CancelFlag* cancel) {
  s.lattice.driver.cancel = cancel;
  s.classic.cancel = cancel;
  s.subregion.subdivision.cancel = cancel;
  s.spherical.cancel = cancel;
  s.tilted.cancel = cancel;
}

RowAnswer refused_by_method(int method, int status) {
  const int code = status == 3 ? ORMID_ERR_NOT_PSD
                               : (method == ORMID_SUBREGION ? ORMID_ERR_BUDGET
                                                            : ORMID_ERR_DIMENSION);
  return RowAnswer{__builtin_nan(""), __builtin_nan(""), ORMID_STATUS_INVALID_ROW, 0, code};
}

namespace {

// The method's routine as the five libraries run it: their value, error and
// status to the bit.
RowAnswer solve_with_library_rule(MethodStates& s, const SharedForm& form, int method,
                                  const RowForm& row, const Tolerances& t) {
  RowAnswer answer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK, false};
  if (row.empty) return answer;
  int status = 0;
  int lattice_evaluations = 0;
  int64_t evaluations = -1;
  const int n = form.n;
  switch (method) {
    case ORMID_LATTICE:
      if (form.real_df > 0)
        lattice::lattice_probability_real_df(s.lattice, n, form.real_df, row.lower, row.upper,
                                             row.infi, form.corr, form.nc, t.maxevl, t.abseps,
                                             t.releps, &answer.error, &answer.value, &status,
                                             &lattice_evaluations);
      else
        lattice::lattice_probability(s.lattice, n, form.nu, row.lower, row.upper, row.infi,
                                     form.corr, form.nc, t.maxevl, t.abseps, t.releps,
                                     &answer.error, &answer.value, &status, &lattice_evaluations);
      evaluations = lattice_evaluations;
      break;
    case ORMID_CRUDE:
      classic::crude_monte_carlo(s.classic, n, form.nu, row.lower, row.upper, row.infi, form.corr,
                                 t.maxevl, t.abseps, t.releps, &answer.error, &answer.value,
                                 &status);
      break;
    case ORMID_KOROBOV:
      classic::korobov_method(s.classic, s.kromvt, n, form.nu, row.lower, row.upper, row.infi,
                              form.corr, t.maxevl, t.abseps, t.releps, &answer.error,
                              &answer.value, &status);
      break;
    case ORMID_SUBREGION:
      subregion::subregion_probability(s.subregion, s.classic, n, form.nu, row.lower, row.upper,
                                       row.infi, form.corr, t.maxevl, t.abseps, t.releps,
                                       &answer.error, &answer.value, &status);
      break;
    default:
      s.spherical.ivls = 0;  // a problem answered without directions leaves it alone
      spherical::spherical_probability(s.spherical, s.classic.uniform, n, form.nu, row.lower,
                                       row.upper, row.infi, form.corr, t.maxevl, t.abseps,
                                       t.releps, &answer.error, &answer.value, &status);
      evaluations = s.spherical.ivls;  // directions
      break;
  }
  answer.evaluations = evaluations;
  if (status == 0 || status == 1) {
    answer.status = status;
    return answer;
  }
  return refused_by_method(method, status);
}

// The tolerance a log target sets: log_error <= max(abseps, releps).
double log_tolerance(const Tolerances& t) { return t.abseps > t.releps ? t.abseps : t.releps; }

// The five methods of the libraries compute P; a log target asks them for
// the relative error that keeps -log(1 - e/v) within the log tolerance.
Tolerances probability_tolerances(const Tolerances& t) {
  if (!t.log_target) return t;
  Tolerances p = t;
  p.abseps = 0;
  p.releps = -expm1(-log_tolerance(t));
  p.log_target = false;
  return p;
}

RowAnswer solve_with_honest_rule(MethodStates& s, const SharedForm& form, int method,
                                 const RowForm& row, const Tolerances& t) {
  RowAnswer a{};
  if (closed_form(form, row, t, a)) return a;
  // The honest rule integrates intervals in their lower tails.
  SharedForm reflected_form;
  RowForm reflected_row;
  if (reflect_upper_tails(form, row, reflected_form, reflected_row))
    a = honest_sampling(s, reflected_form, method, reflected_row, t);
  else
    a = honest_sampling(s, form, method, row, t);
  if (a.code != ORMID_OK) return a;
  // No rectangle is more probable than its least probable margin: an
  // estimate above that bound is brought down to it, and an estimate of 0
  // (a tail the integrand lost) gets the bound as its error, so that a
  // positive probability never reads as 0 +- 0.
  const double bound = margin_bound(form, row);
  if (a.value > bound) a.value = bound;
  if (a.value <= 0) {
    a.value = 0;
    if (a.error < bound) a.error = bound;
  }
  // A value in doubles is no closer than its rounding: an error of 0
  // claims more than that.
  a.error = fmax(a.error, 4 * DBL_EPSILON * a.value);
  if (a.status == ORMID_STATUS_MET) a.status = tolerance_status(a.value, a.error, t);
  return a;
}

// A method of the libraries (the problem's, or the one the automatic choice
// made) under the error rule, with log P carried over.
RowAnswer solve_with_rule(MethodStates& s, const SharedForm& form, int method,
                          const RowForm& row, const Tolerances& t) {
  const Tolerances p = probability_tolerances(t);
  RowAnswer answer = p.error_rule == ORMID_ERROR_RULE_LIBRARY
                         ? solve_with_library_rule(s, form, method, row, p)
                         : solve_with_honest_rule(s, form, method, row, p);
  answer.method = method;
  if (answer.code != ORMID_OK) return answer;
  answer.log_value = answer.value > 0 ? log(answer.value) : -HUGE_VAL;
  answer.log_error = log_error_of(answer.value, answer.error);
  // A value of 0 from an integrator says only that P is below what it
  // resolves: no bound of log P from below (the empty rectangle is the one
  // known 0).
  if (t.log_target && answer.status == ORMID_STATUS_MET &&
      !(answer.log_error <= log_tolerance(t)))
    answer.status = ORMID_STATUS_BUDGET;
  return answer;
}

// The tilted method on a problem prepare_tilted has set up in s.tilted.
RowAnswer solve_prepared_tilted(MethodStates& s, const Tolerances& t) {
  const tilted::TiltedTolerance tol{t.maxevl, t.abseps, t.releps, t.log_target};
  tilted::TiltedAnswer a;
  tilted::estimate_tilted(s.tilted, tol, a);
  RowAnswer answer{a.value, a.error, a.status, a.evaluations, ORMID_OK};
  answer.method = ORMID_TILTED;
  answer.log_value = a.log_value;
  answer.log_error = a.log_error;
  return answer;
}

// The method the problem asks for, or the one the automatic choice makes.
RowAnswer solve_chosen(MethodStates& s, const SharedForm& form, const RowForm& row,
                       const Tolerances& t) {
  int method = form.method;
  bool prepared = false;
  if (method == ORMID_AUTO) method = choose_method(s, form, row, t, &prepared);
  if (method == ORMID_TILTED) {
    if (!prepared)
      prepared = tilted::prepare_tilted(s.tilted, form.n, form.df, row.lower, row.upper,
                                        row.infi, form.corr);
    if (prepared) return solve_prepared_tilted(s, t);
    // A constrained variable depends on the others: the lattice method,
    // which needs whole degrees of freedom.
    if (form.nu < 0) {
      RowAnswer refused{__builtin_nan(""), __builtin_nan(""), ORMID_STATUS_INVALID_ROW, 0,
                        ORMID_ERR_DEGREES_OF_FREEDOM};
      return refused;
    }
    method = ORMID_LATTICE;
  }
  return solve_with_rule(s, form, method, row, t);
}

}  // namespace

double log_error_of(double value, double error) {
  if (!(value > 0) || !(error < value)) return HUGE_VAL;
  return -log1p(-error / value);
}

RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t, CancelFlag* cancel) {
  if (row.empty) {
    RowAnswer answer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK, false};
    answer.method = form.method == ORMID_AUTO ? ORMID_LATTICE : form.method;
    answer.log_value = -HUGE_VAL;
    answer.log_error = 0.0;
    return answer;
  }
  attach_cancel_flag(s, cancel);
  RowAnswer a = solve_chosen(s, form, row, t);
  attach_cancel_flag(s, nullptr);
  a.cancelled = false;
  if (cancel_raised(cancel)) {
    // What a stopped driver left is no estimate.
    a.value = __builtin_nan("");
    a.error = __builtin_nan("");
    a.log_value = __builtin_nan("");
    a.log_error = __builtin_nan("");
    a.status = ORMID_STATUS_NOT_COMPUTED;
    a.evaluations = 0;
    a.code = ORMID_OK;
    a.cancelled = true;
  }
  return a;
}

}  // namespace ormid::api
