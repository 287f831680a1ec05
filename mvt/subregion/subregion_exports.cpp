// sadmvt_ and its batch function. libormid-mvt exports the batch function
// as dllsadmvt, libormid-mvt1 as _dllsadmvt; each library's version script
// picks its own name. sadmvt_ itself stays internal.
#include "common/export.h"
#include "mvt/batch/batch_loop.h"
#include "mvt/classic/library_state.h"
#include "mvt/subregion/subregion_driver.h"
#include "ormid/batch.h"

namespace {

// The library's one instance of the method's working storage.
ormid::subregion::SubregionState g_subregion{};

}  // namespace

extern "C" int sadmvt_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr,
                       int* maxevl, double* epsabs, double* epsrel, double* errest,
                       double* value, int* status) {
  ormid::subregion::subregion_probability(g_subregion, ormid::classic::classic_library_state(),
                                          *n, *nu, lower, upper, infi, corr, *maxevl, *epsabs,
                                          *epsrel, errest, value, status);
  return 0;
}

ORMID_DEFINE_CLASSIC_BATCH(dllsadmvt, sadmvt_)
ORMID_DEFINE_CLASSIC_BATCH(_dllsadmvt, sadmvt_)
