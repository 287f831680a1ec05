#include "api/auto_choice.h"

#include <math.h>

#include "mvt/tilted/tilted_estimator.h"

namespace ormid::api {

int choose_method(MethodStates& s, const SharedForm& form, const RowForm& row, bool* prepared) {
  *prepared = false;
  if (form.has_nc) return ORMID_LATTICE;  // the tilted method has no non-centrality
  if (!tilted::prepare_tilted(s.tilted, form.n, form.nu, row.lower, row.upper, row.infi,
                              form.corr))
    return ORMID_LATTICE;
  *prepared = true;
  const int d = s.tilted.form.d;
  // psi* bounds log P from above.
  const double bound = s.tilted.form.d > 0 ? s.tilted.saddle.psi : 0.0;
  if (d <= 2) return ORMID_LATTICE;  // closed forms
  if (bound > log(1e-3) && d <= 20) return ORMID_LATTICE;
  return ORMID_TILTED;
}

}  // namespace ormid::api
