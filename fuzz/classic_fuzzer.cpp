// The classic randomized methods through their batch functions: crude Monte
// Carlo and Korobov lattice rules, under both export names (the plain names
// of libormid-mvt and the underscore names of libormid-mvt1).
#include "fuzz/batch_problem.h"
#include "ormid/batch.h"

extern "C" {
int _dllranmvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
int _dllkromvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
}

using namespace ormid_fuzz;

namespace {

using BatchFunction = int (*)(double*, double*, double*, double*, double*, double*, double*,
                              double*, double*, double*, double*, double*, double*);

// The classic t functions run about nu steps per integrand value, so the
// degrees of freedom the methods accept are folded to at most about 1000;
// those above 100000 are refused at once and reach the methods unchanged.
BatchLimits classic_limits() {
  BatchLimits limits;
  limits.max_dof = 1000;
  limits.refused_dof = 100000;
  return limits;
}

constexpr BatchFunction kFunctions[] = {dllranmvt, dllkromvt, _dllranmvt, _dllkromvt};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const BatchFunction f = kFunctions[in.byte() % 4];
  BatchProblem p(in, classic_limits());
  show_if_asked(p);
  const int rc = f(&p.nrow, &p.n, &p.nu, p.lower.get(), p.upper.get(), p.infi.get(), p.corr.get(),
                   &p.maxevl, &p.epsabs, &p.epsrel, p.errest.get(), p.value.get(),
                   p.status.get());
  require(rc == 0, "classic batch returned nonzero", rc);
  check_rows(p, 2, true);
  return 0;
}
