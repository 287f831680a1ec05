#include "api/honest_sampling.h"

#include <math.h>

#include "api/closed_forms.h"

namespace ormid::api {

RowAnswer honest_sampling(MethodStates& s, const SharedForm& form, const RowForm& row,
                          const Tolerances& t) {
  RowAnswer a;
  if (closed_form(form, row, t, a)) return a;
  a = solve_with_library_rule(s, form, row, t);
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
  // Whatever the method reports, status 0 promises the tolerance.
  if (a.status == ORMID_STATUS_MET) a.status = tolerance_status(a.value, a.error, t);
  return a;
}

}  // namespace ormid::api
