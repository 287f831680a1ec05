#include "api/auto_choice.h"

#include <math.h>

#include "mvt/tilted/log_normal.h"
#include "mvt/tilted/tilted_estimator.h"

namespace ormid::api {

// Measured (benchmarks/tilted, one run): the lattice method is the faster
// one for probabilities above about 1e-3 at every n up to 50, and whenever
// the tolerance asked for is loose next to P (it stops after one or two
// passes); the tilted method is the one that reaches a relative accuracy
// for small P: 5-10 times faster at n = 5..20 for normal P <= 1e-10, and
// alone in reaching 1 % for normal P <= 1e-5 at n >= 20 and for t below
// about 1e-4 (the lattice method spends its budget there). psi* at the
// saddle point, an upper bound of log P within a small factor of it, says
// how small P is.
int choose_method(MethodStates& s, const SharedForm& form, const RowForm& row,
                  const Tolerances& t, bool* prepared) {
  *prepared = false;
  if (form.has_nc) return ORMID_LATTICE;  // the tilted method has no non-centrality
  // A normal problem whose absolute tolerance is already loose next to its
  // least likely interval (an upper bound of P) goes to the lattice method
  // without the saddle point: the rule below would choose it anyway, and
  // the lattice method's answer may take less time than the saddle point.
  if (form.nu == 0 && !t.log_target && t.abseps > 0) {
    double least = 0;
    for (int i = 0; i < form.n; ++i) {
      if (row.infi[i] < 0) continue;
      const double a = row.infi[i] == 0 ? -HUGE_VAL : row.lower[i];
      const double b = row.infi[i] == 1 ? HUGE_VAL : row.upper[i];
      least = fmin(least, tilted::log_interval(a, b));
    }
    if (t.abseps >= 0.5 * exp(least)) return ORMID_LATTICE;
  }
  if (!tilted::prepare_tilted(s.tilted, form.n, form.df, row.lower, row.upper, row.infi,
                              form.corr))
    return ORMID_TILTED;  // which hands it on (or refuses df that is not whole)
  *prepared = true;
  if (form.nu < 0) return ORMID_TILTED;  // df not a whole number: the tilted method only
  const int d = s.tilted.form.d;
  if ((d > 0 || form.nu > 0) && !s.tilted.saddle.converged) return ORMID_LATTICE;
  const double bound = d > 0 ? s.tilted.saddle.psi : 0.0;  // >= log P
  // The relative accuracy the tolerances ask for.
  const double relative = t.log_target ? fmax(t.abseps, t.releps)
                                       : fmax(t.releps, t.abseps * exp(-bound));
  if (relative >= 0.5) return ORMID_LATTICE;
  // One or two variables: closed forms, unless P is too small for them
  // to carry a relative accuracy.
  if (d <= 2) return bound < log(1e-10) ? ORMID_TILTED : ORMID_LATTICE;
  const double small = form.nu > 0 ? 1e-4 : (d > 10 ? 1e-4 : 1e-6);
  return bound < log(small) ? ORMID_TILTED : ORMID_LATTICE;
}

}  // namespace ormid::api
