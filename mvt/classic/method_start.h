// The common start of the methods that integrate the separation integrand
// (crude Monte Carlo, Korobov lattice, subregion adaptive).
#ifndef ORMID_MVT_CLASSIC_METHOD_START_H
#define ORMID_MVT_CLASSIC_METHOD_START_H

#include "mvt/classic/library_state.h"

namespace ormid::classic {

// Refuses a problem outside the methods' range (value 0, error 1, status 2),
// otherwise sets the separation integrand up, stores the setup's result (0)
// in status, reports a correlation matrix that is not positive semidefinite
// (value 0, error 1, status 3) and answers the problems that need no
// integration. Returns the
// integration dimension m - 1 (at least 1) when the problem still needs
// integrating, and 0 when the outputs are already written.
int start_separation_method(ClassicLibraryState& s, int n, int nu, const double* lower,
                            const double* upper, const int* infi, const double* corr,
                            double* errest, double* value, int* status);

}  // namespace ormid::classic

#endif
