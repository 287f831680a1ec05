#include "api/closed_forms.h"

#include <math.h>

#include "mvt/tails/bivariate_tails.h"
#include "mvt/tails/normal_tail.h"
#include "mvt/tails/student_t.h"

namespace ormid::api {
namespace {

double degrees(const SharedForm& form) { return form.nu < 1 ? HUGE_VAL : form.nu; }

// Variable i's limits as numbers (infinite where its code says so), shifted
// by a normal non-centrality.
void limits_of(const SharedForm& form, const RowForm& row, int i, double* a, double* b) {
  const int code = row.infi[i];
  *a = (code == 1 || code >= 2) ? row.lower[i] : -HUGE_VAL;
  *b = (code == 0 || code >= 2) ? row.upper[i] : HUGE_VAL;
  if (form.nu < 1 && form.nc[i] != 0) {
    *a -= form.nc[i];
    *b -= form.nc[i];
  }
}

double interval(double a, double b, double df) {
  if (a >= b) return 0.0;
  return df == HUGE_VAL ? tails::normal_interval(a, b) : tails::t_interval(a, b, df);
}

}  // namespace

int tolerance_status(double value, double error, const Tolerances& t) {
  return error <= fmax(t.abseps, t.releps * fabs(value)) ? ORMID_STATUS_MET : ORMID_STATUS_BUDGET;
}

double margin_bound(const SharedForm& form, const RowForm& row) {
  double bound = 1.0;
  for (int i = 0; i < form.n; ++i) {
    if (row.infi[i] < 0 || (form.nu >= 1 && form.nc[i] != 0)) continue;
    double a, b;
    limits_of(form, row, i, &a, &b);
    bound = fmin(bound, interval(a, b, degrees(form)));
  }
  return bound;
}

bool closed_form(const SharedForm& form, const RowForm& row, const Tolerances& t,
                 RowAnswer& answer) {
  int kept[2];
  int m = 0;
  for (int i = 0; i < form.n; ++i) {
    if (row.infi[i] < 0) continue;
    // Non-central t has no closed form here: the method integrates it.
    if (form.nu >= 1 && form.nc[i] != 0) return false;
    if (m == 2) return false;
    kept[m++] = i;
  }
  answer.evaluations = 0;
  answer.code = ORMID_OK;
  if (m == 0) {
    answer.value = 1.0;
    answer.error = 0.0;
  } else if (m == 1) {
    double a, b;
    limits_of(form, row, kept[0], &a, &b);
    answer.value = interval(a, b, degrees(form));
    answer.error = tails::t_relative_accuracy(degrees(form)) * answer.value;
  } else {
    double lower[2], upper[2];
    limits_of(form, row, kept[0], &lower[0], &upper[0]);
    limits_of(form, row, kept[1], &lower[1], &upper[1]);
    const int i = kept[0], j = kept[1];  // i < j
    const double rho = form.corr[j * (j - 1) / 2 + i];
    const tails::TailProbability p = tails::bivariate_rectangle(lower, upper, rho, degrees(form));
    answer.value = p.value;
    answer.error = p.error;
  }
  answer.status = tolerance_status(answer.value, answer.error, t);
  return true;
}

}  // namespace ormid::api
