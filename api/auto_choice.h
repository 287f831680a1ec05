// The automatic choice between the lattice and the tilted method for one
// standardized problem.
#ifndef ORMID_API_AUTO_CHOICE_H
#define ORMID_API_AUTO_CHOICE_H

#include "api/method_states.h"
#include "api/problem_form.h"
#include "api/solve_row.h"

namespace ormid::api {

// ORMID_LATTICE or ORMID_TILTED. The choice may set up the tilted method's
// sequential form and saddle point in s.tilted; *prepared says so.
int choose_method(MethodStates& s, const SharedForm& form, const RowForm& row,
                  const Tolerances& t, bool* prepared);

}  // namespace ormid::api

#endif
