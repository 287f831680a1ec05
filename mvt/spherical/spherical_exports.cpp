// Exports of the spherical-radial method: the batch functions dllsphmvt
// (libormid-mvt) and _dllsphmvt (libormid-mvt1), the radial distribution
// function sphnct_ (exported by libormid-mvt only), and the hidden method
// routine sphmvt_ that the batch loop calls. The method's state and the
// radial cache are this library's own; the uniform generator is the one
// shared by all classic methods of the library.
#include "common/export.h"
#include "common/library_lock.h"
#include "ormid/batch.h"
#include "ormid/spherical.h"
#include "mvt/batch/batch_loop.h"
#include "mvt/classic/library_state.h"
#include "mvt/spherical/spherical_method.h"

namespace {

ormid::spherical::SphericalMethodState g_spherical;

}  // namespace

extern "C" {

ORMID_EXPORT double sphnct_(int* m, int* nu, double* t) {
  // The radial cache is state of the library.
  const ormid::LibraryLock lock;
  return ormid::spherical::radial_cdf(g_spherical.radial, *m, *nu, *t);
}

int sphmvt_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr, int* maxevl,
            double* epsabs, double* epsrel, double* errest, double* value, int* status) {
  ormid::spherical::spherical_probability(g_spherical, ormid::classic::classic_library_state().uniform,
                                          *n, *nu, lower, upper, infi, corr, *maxevl, *epsabs,
                                          *epsrel, errest, value, status);
  return 0;
}

}  // extern "C"

ORMID_DEFINE_CLASSIC_BATCH(dllsphmvt, sphmvt_)
ORMID_DEFINE_CLASSIC_BATCH(_dllsphmvt, sphmvt_)
