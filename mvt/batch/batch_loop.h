// The multivariate batch loop: one host call solves many problems (rows)
// that share a dimension, degrees of freedom, correlations, budget and
// tolerances. Every host value is a double; counts and codes are converted
// with ormid::host_int.
#ifndef ORMID_MVT_BATCH_BATCH_LOOP_H
#define ORMID_MVT_BATCH_BATCH_LOOP_H

#include "common/export.h"
#include "common/library_lock.h"

namespace ormid::batch {

// Routine convention of the classic methods (ranmvt_, kromvt_, sadmvt_,
// sphmvt_): n, nu, lower, upper, infi, corr, maxevl, epsabs, epsrel, then
// the outputs errest, value, status.
using ClassicRoutine = int (*)(int* n, int* nu, double* lower, double* upper, int* infi,
                               double* corr, int* maxevl, double* epsabs, double* epsrel,
                               double* errest, double* value, int* status);

// Routine convention of the lattice integrator (mvtdst_): as above with the
// non-centrality vector after the correlations.
using LatticeRoutine = int (*)(int* n, int* nu, double* lower, double* upper, int* infi,
                               double* corr, double* dl, int* maxevl, double* epsabs,
                               double* epsrel, double* errest, double* value, int* status);

// Solves rows 0 .. nrow-1 in order with `routine`. Limits and codes are
// row-major host arrays (element i*n + j); corr, epsabs and epsrel are
// handed to the routine as they are. A dimension above 100, which every
// routine rejects by its dimension check, is called with empty buffers and
// the host arrays are not read. Returns 0, or 1 without touching any output
// when a row buffer cannot be allocated.
int run_classic(ClassicRoutine routine, const double* nrow, const double* n, const double* nu,
                const double* lower, const double* upper, const double* infi, double* corr,
                const double* maxevl, double* epsabs, double* epsrel, double* errest,
                double* value, double* status);

int run_lattice(LatticeRoutine routine, const double* nrow, const double* n, const double* nu,
                const double* lower, const double* upper, const double* infi, double* corr,
                double* dl, const double* maxevl, double* epsabs, double* epsrel, double* errest,
                double* value, double* status);

}  // namespace ormid::batch

// Defines the exported classic-method batch function `name` (the signature
// of include/ormid/batch.h) as the batch loop over `routine`, holding the
// library's lock for the whole batch. A library's version script decides
// which of the names it exports.
#define ORMID_DEFINE_CLASSIC_BATCH(name, routine)                                              \
  extern "C" ORMID_EXPORT int name(double* nrow, double* n, double* nu, double* lower,         \
                                   double* upper, double* infi, double* corr, double* maxevl,  \
                                   double* epsabs, double* epsrel, double* errest,             \
                                   double* value, double* status) {                            \
    const ormid::LibraryLock lock;                                                             \
    return ormid::batch::run_classic(routine, nrow, n, nu, lower, upper, infi, corr, maxevl,   \
                                     epsabs, epsrel, errest, value, status);                   \
  }

#endif
