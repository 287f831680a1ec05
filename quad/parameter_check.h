// The parameter check of the rules: the one place where the library
// reports anything.
#ifndef ORMID_QUAD_PARAMETER_CHECK_H
#define ORMID_QUAD_PARAMETER_CHECK_H

namespace ormid::quad {

// Returns when a > -1. Otherwise (a <= -1, or a not a number) writes
// "Gauss package: parameter out of range: %g\n" with a to standard error
// and ends the process with exit status 1.
void gauss_check(double a);

}  // namespace ormid::quad

#endif
