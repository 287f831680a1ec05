#include "api/honest_sampling.h"

#include <math.h>

#include "mvt/honest/honest_methods.h"

namespace ormid::api {
namespace {

// The method's honest driver (mvt/honest): the same integrands, rules and
// generators as its own driver, a stopping rule whose errors cover.
honest::HonestOutcome run_honest_method(MethodStates& s, const SharedForm& form,
                                        const RowForm& row, const Tolerances& t) {
  const int n = form.n;
  switch (form.method) {
    case ORMID_LATTICE:
      return honest::honest_lattice(s.lattice, n, form.nu, row.lower, row.upper, row.infi,
                                    form.corr, form.nc, t.maxevl, t.abseps, t.releps,
                                    form.real_df);
    case ORMID_CRUDE:
      return honest::honest_crude(s.classic, n, form.nu, row.lower, row.upper, row.infi,
                                  form.corr, t.maxevl, t.abseps, t.releps);
    case ORMID_KOROBOV:
      return honest::honest_korobov(s.classic, n, form.nu, row.lower, row.upper, row.infi,
                                    form.corr, t.maxevl, t.abseps, t.releps);
    case ORMID_SUBREGION:
      // The row's classic stream also seeds the check, so that it depends
      // on (seed, row) alone.
      s.lattice.uniform = s.classic.uniform;
      return honest::honest_subregion(s.subregion, s.classic, s.lattice, n, form.nu, row.lower,
                                      row.upper, row.infi, form.corr, t.maxevl, t.abseps,
                                      t.releps);
    default:
      s.spherical.ivls = 0;
      return honest::honest_spherical(s.spherical, s.classic.uniform, n, form.nu, row.lower,
                                      row.upper, row.infi, form.corr, t.maxevl, t.abseps,
                                      t.releps);
  }
}

}  // namespace

RowAnswer honest_sampling(MethodStates& s, const SharedForm& form, const RowForm& row,
                          const Tolerances& t) {
  const honest::HonestOutcome h = run_honest_method(s, form, row, t);
  RowAnswer a{h.value, h.error, h.status, -1, ORMID_OK};
  // Counted as the libraries' rule counts them: lattice evaluations and
  // spherical-radial directions.
  if (form.method == ORMID_LATTICE || form.method == ORMID_SPHERICAL) a.evaluations = h.evaluations;
  if (h.status == 2 || h.status == 3) {
    // As under the libraries' rule: a refused budget or a matrix that is
    // not positive semidefinite.
    a.code = h.status == 3 ? ORMID_ERR_NOT_PSD
                           : (form.method == ORMID_SUBREGION ? ORMID_ERR_BUDGET
                                                             : ORMID_ERR_DIMENSION);
    a.value = __builtin_nan("");
    a.error = __builtin_nan("");
    a.status = ORMID_STATUS_INVALID_ROW;
    a.evaluations = 0;
    return a;
  }
  // Whatever the method reports, status 0 promises the tolerance.
  if (a.status == ORMID_STATUS_MET && !(a.error <= fmax(t.abseps, t.releps * fabs(a.value))))
    a.status = ORMID_STATUS_BUDGET;
  return a;
}

}  // namespace ormid::api
