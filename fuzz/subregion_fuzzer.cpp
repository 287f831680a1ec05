// The subregion adaptive method through dllsadmvt and _dllsadmvt. Its rule
// has negative weights, so its estimates are not held to [0, 1].
#include "fuzz/batch_problem.h"

using namespace ormid_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool underscore = in.byte() & 1;
  BatchLimits limits;
  limits.max_dof = 1000;  // about nu steps per t value; above 100000 refused
  limits.refused_dof = 100000;
  limits.max_budget = 20000;
  limits.max_budget_wide = 20000;
  BatchProblem p(in, limits);
  run_classic_batch(underscore ? _dllsadmvt : dllsadmvt, p, false);
  return 0;
}
