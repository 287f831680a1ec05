// The spherical-radial method through dllsphmvt and _dllsphmvt, for
// dimensions up to and beyond its 50 variables.
#include "fuzz/batch_problem.h"
#include "ormid/batch.h"

extern "C" int _dllsphmvt(double*, double*, double*, double*, double*, double*, double*, double*,
                          double*, double*, double*, double*, double*);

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
  show_if_asked(p);
  const int rc = (underscore ? _dllsphmvt : dllsphmvt)(
      &p.nrow, &p.n, &p.nu, p.lower.get(), p.upper.get(), p.infi.get(), p.corr.get(), &p.maxevl,
      &p.epsabs, &p.epsrel, p.errest.get(), p.value.get(), p.status.get());
  require(rc == 0, "dllsphmvt returned nonzero", rc);
  check_rows(p, 2, true);
  return 0;
}
