// Exported routines of the randomized lattice integrator and the library's
// one instance of its state (generator, integrand, chi cache, driver,
// evaluation counter). Every argument by address.
//
// Every routine that reads or writes that state holds the library's lock for
// its whole call (common/library_lock.h); the others keep no state and take
// no lock. A host integrand of mvkbrv_ or mvkrsv_ runs under the lock and
// may call back into the library on the same thread, except for another
// integration, which would overwrite the running driver's state: such a
// nested mvkbrv_ or mvtdst_ integrates nothing and returns status 2.
#include "common/export.h"
#include "common/library_lock.h"
#include "ormid/lattice.h"
#include "mvt/batch/batch_loop.h"
#include "mvt/lattice/lattice_integrator.h"

namespace {

ormid::lattice::LatticeLibraryState g_lattice;

using HostIntegrand = ormid_lattice_integrand;

// True while the driver runs on the thread that holds the lock.
bool g_driver_running = false;

// Marks the driver as running for the lifetime of the object.
class DriverRun {
 public:
  DriverRun() { g_driver_running = true; }
  ~DriverRun() { g_driver_running = false; }
  DriverRun(const DriverRun&) = delete;
  DriverRun& operator=(const DriverRun&) = delete;
};

}  // namespace

extern "C" {

// Integrand evaluations of the latest mvtdst_ call (0 when no lattice rule ran).
ORMID_EXPORT int ptblck_ = 0;

ORMID_EXPORT double mvuni_() {
  const ormid::LibraryLock lock;
  return ormid::next_uniform(g_lattice.uniform);
}

ORMID_EXPORT int mvtdst_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr,
                         double* dl, int* maxevl, double* epsabs, double* epsrel, double* errest,
                         double* value, int* status) {
  const ormid::LibraryLock lock;
  if (g_driver_running) {
    *errest = 1.0;
    *value = 0.0;
    *status = 2;
    return 0;
  }
  const DriverRun run;
  ormid::lattice::lattice_probability(g_lattice, *n, *nu, lower, upper, infi, corr, dl, *maxevl,
                                      *epsabs, *epsrel, errest, value, status, &ptblck_);
  return 0;
}

ORMID_EXPORT int dllqrsvnmvt(double* nrow, double* n, double* nu, double* lower, double* upper,
                             double* infi, double* corr, double* dl, double* maxevl, double* epsabs,
                             double* epsrel, double* errest, double* value, double* status) {
  const ormid::LibraryLock lock;
  return ormid::batch::run_lattice(mvtdst_, nrow, n, nu, lower, upper, infi, corr, dl, maxevl,
                                   epsabs, epsrel, errest, value, status);
}

ORMID_EXPORT int mvkbrv_(int* dim, int* evals, int* maxevl, int* nfun, HostIntegrand integrand,
                         double* epsabs, double* epsrel, double* errest, double* value,
                         int* status) {
  const ormid::LibraryLock lock;
  // Outside the capacities, or from inside a running integration, nothing is
  // integrated: status 2 as for a dimension out of range, error 1, no
  // evaluations, value untouched.
  if (g_driver_running || *dim < 1 || *dim > ormid::lattice::kMaxVariables || *nfun < 1 ||
      *nfun > ormid::lattice::kMaxIntegrands) {
    *evals = 0;
    *errest = 1.0;
    *status = 2;
    return 0;
  }
  const DriverRun run;
  int d = *dim;
  int m = *nfun;
  ormid::lattice::lattice_integrate<ormid::lattice::kMaxIntegrands>(
      g_lattice.driver, g_lattice.uniform, d, evals, *maxevl, m,
      [integrand, &d, &m](const double* x, double* fs) { integrand(&d, const_cast<double*>(x), &m, fs); },
      *epsabs, *epsrel, errest, value, status);
  return 0;
}

ORMID_EXPORT int mvkrsv_(int* dim, double* values, int* size, double* vk, int* nfun,
                         HostIntegrand integrand, double* x, double* r, int* pr, double* fs) {
  const ormid::LibraryLock lock;
  int d = *dim;
  int m = *nfun;
  ormid::lattice::lattice_replicate(
      g_lattice.uniform, d, values, *size, vk, m,
      [integrand, &d, &m](double* point, double* f) { integrand(&d, point, &m, f); }, x, r, pr, fs);
  return 0;
}

ORMID_EXPORT int mvsort_(int* n, double* lower, double* upper, double* dl, double* corr, int* infi,
                         double* y, int* reorder, int* nd, double* a, double* b, double* wdl,
                         double* cov, int* winfi, int* status) {
  // Beyond the capacity of 100 variables nothing is read or written except
  // nd = 0 and status 2.
  if (*n > ormid::lattice::kMaxVariables) {
    *nd = 0;
    *status = 2;
    return 0;
  }
  *status = ormid::lattice::sort_problem(*n, lower, upper, dl, corr, infi, y, *reorder != 0, nd, a,
                                         b, wdl, cov, winfi);
  return 0;
}

ORMID_EXPORT int mvswap_(int* p, int* q, double* a, double* b, double* dl, int* infi, int* n,
                         double* cov) {
  // Only 1 <= p < q <= n <= 100 names an exchange; anything else is ignored.
  if (*p >= 1 && *p < *q && *q <= *n && *n <= ormid::lattice::kMaxVariables)
    ormid::lattice::swap_variables(*p, *q, a, b, dl, infi, *n, cov);
  return 0;
}

ORMID_EXPORT int mvsswp_(double* x, double* y) {
  const double t = *x;
  *x = *y;
  *y = t;
  return 0;
}

ORMID_EXPORT int mvlims_(double* a, double* b, int* infin, double* lower, double* upper) {
  ormid::lattice::interval_probability(*a, *b, *infin, lower, upper);
  return 0;
}

ORMID_EXPORT double mvtdns_(int* nu, double* x) { return ormid::lattice::density(*nu, *x); }

ORMID_EXPORT int mvsubr_0_(int* selector, int* n, double* x, int* nfun, double* fs, int* nu,
                           double* corr, double* lower, double* upper, double* dl, int* infi,
                           int* nd, double* value, double* errest, int* status) {
  (void)nfun;
  const ormid::LibraryLock lock;
  ormid::lattice::IntegrandState& s = g_lattice.integrand;
  if (*selector == 1) {
    // Beyond the capacity: status 2 as for a dimension out of range.
    if (*n < 0 || *n > ormid::lattice::kMaxVariables) {
      *nd = 0;
      *value = 0.0;
      *errest = 1.0;
      *status = 2;
      return 0;
    }
    *status = ormid::lattice::setup_integrand(s, *n, *nu, corr, lower, upper, dl, infi, nd, value,
                                              errest);
    return 0;
  }
  // The integrand walks dim + 1 rows (normal) or dim rows (t) of the state;
  // a dimension that does not fit them gives the value 0.
  const int rows = s.nu > 0 ? *n : *n + 1;
  if (rows < 1 || rows > ormid::lattice::kMaxVariables || (s.nu > 0 && *n < 1)) {
    fs[0] = 0.0;
    return 0;
  }
  fs[0] = ormid::lattice::evaluate_integrand(s, g_lattice.chi, *n, x);
  return 0;
}

ORMID_EXPORT int mvints_(int* n, int* nu, double* corr, double* lower, double* upper, double* dl,
                         int* infi, int* nd, double* value, double* errest, int* status) {
  int selector = 1;
  return mvsubr_0_(&selector, n, nullptr, nullptr, nullptr, nu, corr, lower, upper, dl, infi, nd,
                   value, errest, status);
}

ORMID_EXPORT int mvsubr_(int* dim, double* x, int* nfun, double* fs) {
  int selector = 0;
  return mvsubr_0_(&selector, dim, x, nfun, fs, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr);
}

ORMID_EXPORT int mvspcl_(int* nd, int* nu, double* a, double* b, double* dl, double* cov,
                         int* infi, double* snu, double* value, double* errest, int* status) {
  ormid::lattice::closed_forms(nd, *nu, a, b, dl, cov, infi, snu, value, errest, status);
  return 0;
}

ORMID_EXPORT double mvvlsb_(int* rows, double* x, double* r, double* dl, int* infi, double* a,
                            double* b, double* cov, double* y, double* di, double* ei, int* ny) {
  // Beyond the capacity of 100 rows: value 0, no block closed.
  if (*rows > ormid::lattice::kMaxVariables) {
    *ny = 0;
    return 0.0;
  }
  return ormid::lattice::sequential_conditioning(*rows, x, *r, dl, infi, a, b, cov, y, di, ei, ny);
}

ORMID_EXPORT double mvchnv_(int* nu, double* p) {
  const ormid::LibraryLock lock;
  return ormid::lattice::chi_upper_quantile(g_lattice.chi, *nu, *p);
}

ORMID_EXPORT double mvchnc_(double* lkn, int* nu, double* p, double* r) {
  return ormid::lattice::chi_quantile_correction(*lkn, *nu, *p, *r, true);
}

}  // extern "C"
