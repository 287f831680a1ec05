/*
 * Flags the variables whose interval lies mostly above 0, then negates them in copies of the form
 * and row. Later steps still read the originals, so the outputs must not alias the inputs.
 */
#include "api/tail_reflection.h"

namespace ormid::api {
namespace {

// An interval mostly above 0: [a, +inf) with a > 0, or [a, b] with a + b > 0.
bool upper_half(const RowForm& row, int i) {
  const int code = row.infi[i];
  if (code == 1) return row.lower[i] > 0;
  if (code >= 2) return row.lower[i] + row.upper[i] > 0;
  return false;
}

}  // namespace

bool reflect_upper_tails(const SharedForm& form, const RowForm& row, SharedForm& out_form,
                         RowForm& out_row) {
  bool flip[kMaxDimension];
  bool any = false;
  for (int i = 0; i < form.n; ++i) {
    flip[i] = upper_half(row, i);
    any = any || flip[i];
  }
  if (!any) return false;
  out_form = form;
  out_row = row;
  for (int i = 0; i < form.n; ++i) {
    if (!flip[i]) continue;
    const int code = row.infi[i];
    // [1, 3] becomes [-3, -1], and [2, +inf) with code 1 becomes (-inf, -2] with code 0.
    out_row.lower[i] = -row.upper[i];
    out_row.upper[i] = -row.lower[i];
    out_row.infi[i] = code == 1 ? 0 : code;
    out_form.nc[i] = -form.nc[i];
  }
  // Two sign changes cancel, so only pairs with one flipped variable change.
  for (int i = 1; i < form.n; ++i)
    for (int j = 0; j < i; ++j)
      if (flip[i] != flip[j]) out_form.corr[i * (i - 1) / 2 + j] = -form.corr[i * (i - 1) / 2 + j];
  return true;
}

}  // namespace ormid::api
