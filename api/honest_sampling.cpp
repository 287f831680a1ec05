#include "api/honest_sampling.h"

#include <math.h>

namespace ormid::api {

RowAnswer honest_sampling(MethodStates& s, const SharedForm& form, const RowForm& row,
                          const Tolerances& t) {
  RowAnswer a = solve_with_library_rule(s, form, row, t);
  // Whatever the method reports, status 0 promises the tolerance.
  if (a.code == ORMID_OK && a.status == ORMID_STATUS_MET &&
      !(a.error <= fmax(t.abseps, t.releps * fabs(a.value))))
    a.status = ORMID_STATUS_BUDGET;
  return a;
}

}  // namespace ormid::api
