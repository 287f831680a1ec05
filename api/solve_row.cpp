#include "api/solve_row.h"

#include <math.h>

#include "api/auto_choice.h"
#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/tilted/tilted_estimator.h"

namespace ormid::api {

namespace {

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

RowAnswer solve_library_method(MethodStates& s, const SharedForm& form, int method,
                               const RowForm& row, const Tolerances& t) {
  RowAnswer answer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK};
  answer.method = method;
  int status = 0;
  int lattice_evaluations = 0;
  int64_t evaluations = -1;
  const int n = form.n;
  switch (method) {
    case ORMID_LATTICE:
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
  // The shared checks rule out every dimension and degrees of freedom a
  // method refuses, so a status 2 left is the subregion method's budget
  // below one rule application; 3 is a matrix the method found not
  // positive semidefinite.
  answer.code = status == 3 ? ORMID_ERR_NOT_PSD
                            : (method == ORMID_SUBREGION ? ORMID_ERR_BUDGET : ORMID_ERR_DIMENSION);
  answer.value = __builtin_nan("");
  answer.error = __builtin_nan("");
  answer.status = ORMID_STATUS_INVALID_ROW;
  answer.evaluations = 0;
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

}  // namespace

double log_error_of(double value, double error) {
  if (!(value > 0) || !(error < value)) return HUGE_VAL;
  return -log1p(-error / value);
}

RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t) {
  int method = form.method;
  if (row.empty) {
    RowAnswer answer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK};
    answer.method = method == ORMID_AUTO ? ORMID_LATTICE : method;
    answer.log_value = -HUGE_VAL;
    answer.log_error = 0.0;
    return answer;
  }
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
  RowAnswer answer = solve_library_method(s, form, method, row, probability_tolerances(t));
  if (answer.code != ORMID_OK) return answer;
  answer.log_value = answer.value > 0 ? log(answer.value) : -HUGE_VAL;
  answer.log_error = log_error_of(answer.value, answer.error);
  // A value of 0 from an integrator says only that P is below what it
  // resolves: no bound of log P from below (the empty rectangle above is
  // the one known 0).
  if (t.log_target && answer.status == ORMID_STATUS_MET &&
      !(answer.log_error <= log_tolerance(t)))
    answer.status = ORMID_STATUS_BUDGET;
  return answer;
}

}  // namespace ormid::api
