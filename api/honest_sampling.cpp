#include "api/honest_sampling.h"

#include "mvt/honest/honest_methods.h"

namespace ormid::api {
namespace {

// The method's honest driver (mvt/honest): the same integrands, rules and
// generators as its own driver, a stopping rule whose errors cover.
honest::HonestOutcome run_honest_method(MethodStates& s, const SharedForm& form, int method,
                                        const RowForm& row, const Tolerances& t) {
  const int n = form.n;
  switch (method) {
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

RowAnswer honest_sampling(MethodStates& s, const SharedForm& form, int method,
                          const RowForm& row, const Tolerances& t) {
  const honest::HonestOutcome h = run_honest_method(s, form, method, row, t);
  RowAnswer a{h.value, h.error, h.status, -1, ORMID_OK};
  // Counted as the libraries' rule counts them: lattice evaluations and
  // spherical-radial directions.
  if (method == ORMID_LATTICE || method == ORMID_SPHERICAL) a.evaluations = h.evaluations;
  // As under the libraries' rule: a refused budget or a matrix that is not
  // positive semidefinite. (The caller holds status 0 to the tolerance.)
  if (h.status == 2 || h.status == 3) return refused_by_method(method, h.status);
  return a;
}

}  // namespace ormid::api
