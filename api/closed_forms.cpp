#include "api/closed_forms.h"

#include <math.h>

#include "mvt/dist/bivariate.h"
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

// Largest absolute error of the libraries' bivariate series measured
// against the tail functions over limits within 8 and df up to 100 was
// 3e-15; this bound keeps a margin over it.
constexpr double kSeriesAccuracy = 1e-14;
constexpr double kSeriesLimit = 8;
constexpr double kSeriesDegrees = 100;

}  // namespace

BoundedValue bivariate_probability(const double lower[2], const double upper[2], double rho,
                                   double df, double least, double abseps, double releps) {
  bool series = df == HUGE_VAL || df <= kSeriesDegrees;
  double a[2], b[2];
  int codes[2];
  for (int k = 0; k < 2 && series; ++k) {
    if (!(lower[k] < upper[k])) return BoundedValue{0.0, 0.0};
    const bool has_lower = lower[k] != -HUGE_VAL, has_upper = upper[k] != HUGE_VAL;
    if ((has_lower && fabs(lower[k]) > kSeriesLimit) || (has_upper && fabs(upper[k]) > kSeriesLimit))
      series = false;
    codes[k] = has_lower ? (has_upper ? 2 : 1) : (has_upper ? 0 : -1);
    a[k] = has_lower ? lower[k] : 0.0;
    b[k] = has_upper ? upper[k] : 0.0;
    if (codes[k] < 0) series = false;  // one variable: the tail functions answer
  }
  if (series) {
    const int nu = df == HUGE_VAL ? 0 : static_cast<int>(df);
    if (nu == df || df == HUGE_VAL) {
      const double v = bivariate_rectangle(nu, a, b, codes, rho);
      const double error = kSeriesAccuracy + 2e-13 * v;
      if (v >= least && error <= fmax(abseps, releps * v)) return BoundedValue{v, error};
    }
  }
  const tails::TailProbability p = tails::bivariate_rectangle(lower, upper, rho, df);
  return BoundedValue{p.value, p.error};
}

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
    // The fast series where its error meets the tolerance, else the tails.
    const BoundedValue p =
        bivariate_probability(lower, upper, rho, degrees(form), 1e-3, t.abseps, t.releps);
    answer.value = p.value;
    answer.error = p.error;
  }
  answer.status = tolerance_status(answer.value, answer.error, t);
  return true;
}

}  // namespace ormid::api
