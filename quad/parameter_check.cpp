#include "quad/parameter_check.h"

#include <stdio.h>
#include <stdlib.h>

namespace ormid::quad {

void gauss_check(double a) {
  // Written so that a NaN fails the test: a parameter that is not a number
  // defines no density and would leave the engine nothing to bracket.
  if (a > -1.0) return;
  fprintf(stderr, "Gauss package: parameter out of range: %g\n", a);
  exit(1);
}

}  // namespace ormid::quad
