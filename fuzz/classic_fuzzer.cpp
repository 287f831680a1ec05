// The classic randomized methods through their batch functions: crude Monte
// Carlo and Korobov lattice rules, under both export names (the plain names
// of libormid-mvt and the underscore names of libormid-mvt1).
#include "fuzz/batch_problem.h"

using namespace ormid_fuzz;

namespace {

constexpr ClassicBatchFunction kFunctions[] = {dllranmvt, dllkromvt, _dllranmvt, _dllkromvt};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const ClassicBatchFunction f = kFunctions[in.byte() % 4];
  // The classic t functions run about nu steps per integrand value, so the
  // degrees of freedom the methods accept are folded to at most about 1000;
  // those above 100000 are refused at once and reach the methods unchanged.
  BatchLimits limits;
  limits.max_dof = 1000;
  limits.refused_dof = 100000;
  BatchProblem p(in, limits);
  run_classic_batch(f, p, true);
  return 0;
}
