// Reflection of variables whose interval lies in the upper half: X_i is
// replaced by -X_i (limits negated and exchanged, its correlations and
// non-centrality negated). The probability is unchanged, but the methods
// then form every conditional interval probability from lower tails, which
// their distribution functions give with relative accuracy, instead of as
// 1 minus a number near 1.
#ifndef ORMID_API_TAIL_REFLECTION_H
#define ORMID_API_TAIL_REFLECTION_H

#include "api/problem_form.h"

namespace ormid::api {

// Writes the reflected problem into out_form and out_row and returns true
// when some variable is reflected; returns false (nothing written) when no
// interval lies mostly above 0.
bool reflect_upper_tails(const SharedForm& form, const RowForm& row, SharedForm& out_form,
                         RowForm& out_row);

}  // namespace ormid::api

#endif
