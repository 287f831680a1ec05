#include "api/solve_row.h"

#include <float.h>
#include <math.h>

#include "api/closed_forms.h"
#include "api/honest_sampling.h"
#include "api/tail_reflection.h"
#include "mvt/classic/crude_monte_carlo.h"

namespace ormid::api {

RowAnswer solve_with_library_rule(MethodStates& s, const SharedForm& form, const RowForm& row,
                                  const Tolerances& t) {
  RowAnswer answer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK};
  if (row.empty) return answer;
  int status = 0;
  int lattice_evaluations = 0;
  int64_t evaluations = -1;
  const int n = form.n;
  switch (form.method) {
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
                            : (form.method == ORMID_SUBREGION ? ORMID_ERR_BUDGET
                                                              : ORMID_ERR_DIMENSION);
  answer.value = __builtin_nan("");
  answer.error = __builtin_nan("");
  answer.status = ORMID_STATUS_INVALID_ROW;
  answer.evaluations = 0;
  return answer;
}

RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t) {
  if (t.error_rule == ORMID_ERROR_RULE_LIBRARY) return solve_with_library_rule(s, form, row, t);
  if (row.empty) return RowAnswer{0.0, 0.0, ORMID_STATUS_MET, 0, ORMID_OK};
  RowAnswer a;
  if (closed_form(form, row, t, a)) return a;
  // The honest rule integrates intervals in their lower tails.
  SharedForm reflected_form;
  RowForm reflected_row;
  if (reflect_upper_tails(form, row, reflected_form, reflected_row))
    a = honest_sampling(s, reflected_form, reflected_row, t);
  else
    a = honest_sampling(s, form, row, t);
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

}  // namespace ormid::api
