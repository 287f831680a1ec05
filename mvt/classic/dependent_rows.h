// Rows of the reduced problem whose variable is an exact linear function of
// the variables placed before it (zero conditional deviation). The reduction
// places them last, with their undivided factor entries and 0 on the
// diagonal; taken as they stand the integrand would treat each as one more t
// variable of unit scale and give a wrong probability. Instead each becomes
// a constraint on the last placed variable it involves: divided by that
// coefficient (limits exchanged and codes 0 and 1 traded where it is
// negative), it bounds that variable in the same form as the variable's own
// row, and the integrand samples the variable in the intersection of both
// intervals. The problem then has as many integration variables as regular
// rows.
#ifndef ORMID_MVT_CLASSIC_DEPENDENT_ROWS_H
#define ORMID_MVT_CLASSIC_DEPENDENT_ROWS_H

#include "mvt/classic/separation_integrand.h"

namespace ormid::classic {

// Finds the dependent rows among rows 1..m of the reduced problem in `s`,
// normalises each on its last coefficient above the rounding threshold
// (entries passed over are set to 0) and records its column. Returns 0, or
// the status for a matrix that is not positive semidefinite when a row has
// no such coefficient.
int attach_dependent_rows(SeparationIntegrand& s, int m);

// Joins into the interval [*lower, *upper] with code *code of the variable
// at `column` (1-based, scaled by yd) the constraints of the dependent rows
// attached to it, given the values s.y of the variables before it.
void join_dependent_limits(const SeparationIntegrand& s, int column, double yd, double* lower,
                           double* upper, int* code);

}  // namespace ormid::classic

#endif
