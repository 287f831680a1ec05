// The spherical-radial method through dllsphmvt and _dllsphmvt, for
// dimensions up to and beyond its 50 variables.
#include "fuzz/batch_problem.h"

using namespace ormid_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool underscore = in.byte() & 1;
  BatchLimits limits;
  limits.max_dof = 1000;  // about nu steps per t value; above 100000 refused
  limits.refused_dof = 100000;
  limits.max_budget = 2000;  // directions, each a full spherical rule
  limits.max_budget_wide = 300;
  BatchProblem p(in, limits);
  run_classic_batch(underscore ? _dllsphmvt : dllsphmvt, p, true);
  return 0;
}
