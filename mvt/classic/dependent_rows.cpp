/*
 * Turns rows without a pivot into extra limits on earlier variables. attach_dependent_rows
 * rewrites cov, a, b and infi in place, and join_dependent_limits later only reads them, together
 * with the values in y, to narrow one variable's interval. The link between the two is depends_on,
 * which holds the column each row constrains.
 */
#include "mvt/classic/dependent_rows.h"

#include <math.h>
#include <stdint.h>

#include "mvt/classic/method_domain.h"

namespace ormid::classic {
namespace {

// 0-based position of element (i, j), 1-based, of the packed factor.
inline int64_t packed(int64_t i, int64_t j) { return i * (i - 1) / 2 + j - 1; }

// Code 0 has only an upper limit, 1 only a lower one, and 2 both.
inline bool has_lower(int code) { return code != 0; }
inline bool has_upper(int code) { return code != 1; }

inline int code_of(bool lower, bool upper) {
  if (lower && upper) return 2;
  return lower ? 1 : 0;
}

}  // namespace

int attach_dependent_rows(SeparationIntegrand& s, int m) {
  int regular = 0;
  while (regular < m && s.cov[packed(regular + 1, regular + 1)] != 0) ++regular;
  // Set before the check so that its early return leaves all m rows regular.
  s.regular = m;
  s.dependent = 0;
  // A row is left without a pivot also when its interval probability is
  // not a number; such a problem keeps its rows as they are (its integrand
  // is not a number either).
  for (int i = regular + 1; i <= m; ++i) {
    const double* row = &s.cov[packed(i, 1)];
    double sumsq = 0;
    for (int k = 1; k < i; ++k) sumsq = row[k - 1] * row[k - 1] + sumsq;
    if (1 - sumsq > 0) return 0;
  }
  s.regular = regular;
  s.dependent = m - regular;
  int status = 0;
  for (int i = regular + 1; i <= m; ++i) {
    // The threshold grows with the row: 9e-6 for row 3, 4e-4 for row 20.
    const double epsi = (i * 1e-6) * i;
    double* row = &s.cov[packed(i, 1)];
    int column = regular;
    while (column >= 1 && !(fabs(row[column - 1]) > epsi)) row[--column] = 0;
    s.depends_on[i - 1] = column;
    if (column == 0) {
      status = kNotPositiveSemidefiniteStatus;
      continue;
    }
    const double c = row[column - 1];
    int& code = s.infi[i - 1];
    s.a[i - 1] = s.a[i - 1] / c;
    s.b[i - 1] = s.b[i - 1] / c;
    // Dividing by a negative coefficient reverses the inequality: limits -1 and 2 over -0.5 become
    // 2 and -4, then swap to -4 and 2.
    if (c < 0) {
      const double t = s.a[i - 1];
      s.a[i - 1] = s.b[i - 1];
      s.b[i - 1] = t;
      if (code == 0 || code == 1) code = 1 - code;
    }
    for (int j = 0; j < column; ++j) row[j] = row[j] / c;
  }
  return status;
}

void join_dependent_limits(const SeparationIntegrand& s, int column, double yd, double* lower,
                           double* upper, int* code) {
  bool lower_finite = has_lower(*code);
  bool upper_finite = has_upper(*code);
  for (int i = s.regular + 1; i <= s.regular + s.dependent; ++i) {
    if (s.depends_on[i - 1] != column) continue;
    const double* row = &s.cov[packed(i, 1)];
    double sum = 0;
    for (int j = 1; j < column; ++j) sum = row[j - 1] * s.y[j - 1] + sum;
    const int own = s.infi[i - 1];
    if (has_lower(own)) {
      const double l = (s.a[i - 1] - sum) * yd;
      // While the lower side is still infinite, *lower is no bound to compare with, so l replaces
      // it outright.
      if (!lower_finite || l > *lower) *lower = l;
      lower_finite = true;
    }
    if (has_upper(own)) {
      const double u = (s.b[i - 1] - sum) * yd;
      if (!upper_finite || u < *upper) *upper = u;
      upper_finite = true;
    }
  }
  *code = code_of(lower_finite, upper_finite);
}

}  // namespace ormid::classic
