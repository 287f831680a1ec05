// The extern "C" layer of the classic methods: routine-level names with
// every argument by address, the batch functions, and the one instance of
// the state these methods share in the library this file is linked into.
// Only names marked ORMID_EXPORT and listed in a library's version script
// are visible to hosts; the rest are internal routines.
//
// The exports that read or write the shared state (the batch functions,
// fncmvt_0_ and the density cache of stdjac_ and stdinv_) hold the library's
// lock for their whole call; the internal routines run only inside such a
// call. mvtsrt_ and phinv_ keep no state and take no lock.
#include "common/export.h"
#include "common/library_lock.h"
#include "mvt/batch/batch_loop.h"
#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/t_functions.h"

namespace ormid::classic {
namespace {

ClassicLibraryState g_classic_state;

// Method state of the internal routines that can continue an earlier call.
struct ClassicRoutineState {
  CrudeCombination crude;    // rcrude_ with a positive flag
  KorobovProgress korobov;   // krobov_ with a negative minimum
  KorobovProgress kromvt;    // kromvt_ (always a fresh start)
};
ClassicRoutineState g_routine_state;

using RoutineIntegrand = double (*)(int* dim, double* x);

// Calls a host-style integrand with the routine convention.
struct ByAddress {
  RoutineIntegrand f;
  double operator()(int dim, const double* x) const { return f(&dim, const_cast<double*>(x)); }
};

}  // namespace

ClassicLibraryState& classic_library_state() { return g_classic_state; }

}  // namespace ormid::classic

using ormid::classic::classic_library_state;
using ormid::classic::g_routine_state;
using ormid::classic::RoutineIntegrand;

extern "C" {

// Scalar functions.
double studnt_(int* nu, double* t) { return ormid::classic::t_cdf(*nu, *t); }

ORMID_EXPORT double stdjac_(int* nu, double* t) {
  const ormid::LibraryLock lock;
  return ormid::classic::t_density_reciprocal(classic_library_state().density, *nu, *t);
}

ORMID_EXPORT double stdinv_(int* nu, double* q) {
  const ormid::LibraryLock lock;
  return ormid::classic::t_quantile(classic_library_state().density, *nu, *q);
}

ORMID_EXPORT double phinv_(double* p) { return ormid::classic::classic_normal_quantile(*p); }

double uni_() { return ormid::classic::uni(classic_library_state()); }

// Reduction and integrand.
int mvtlms_(int* nu, double* lower, double* upper, int* code, double* d, double* e) {
  ormid::classic::t_limits(*nu, *lower, *upper, *code, d, e);
  return 0;
}

int rcswap_(int* p, int* q, double* a, double* b, int* infi, int* n, double* cov) {
  ormid::classic::swap_variables(*p, *q, a, b, infi, *n, cov);
  return 0;
}

ORMID_EXPORT int mvtsrt_(int* n, int* nu, double* lower, double* upper, double* corr, int* infi,
                         double* y, int* infis, double* a, double* b, int* info, double* cov,
                         double* d, double* e) {
  ormid::classic::reduce_problem(*n, *nu, lower, upper, corr, infi, y, infis, a, b, info, cov, d,
                                 e);
  return 0;
}

// Selector 1: the setup (n, nu, corr, lower, upper, infi, infis, d, e);
// any other selector: the integrand at x of dimension n. A setup outside the
// state's capacity (n > 20) or with nu < 1 changes nothing and returns 2; an
// integrand dimension above 19, which no setup can produce, returns
// not-a-number instead of reading past the state.
ORMID_EXPORT double fncmvt_0_(int* selector, int* n, double* x, int* nu, double* corr,
                              double* lower, double* upper, int* infi, int* infis, double* d,
                              double* e) {
  const ormid::LibraryLock lock;
  ormid::classic::ClassicLibraryState& s = classic_library_state();
  if (*selector == 1) {
    return ormid::classic::setup_integrand(s.integrand, *n, *nu, corr, lower, upper, infi, infis,
                                           d, e);
  }
  if (*n > ormid::classic::kMaxClassicDimension - 1) return __builtin_nan("");
  // A point has one coordinate per integration variable but the last
  // (n - infis - 1 of the latest setup, infis counting dependent variables
  // too). More would read rows that belong to no integration variable and
  // give a plausible but wrong value; before any setup there is none.
  if (*n >= 1 && *n > s.integrand.regular - 1) return __builtin_nan("");
  return ormid::classic::evaluate_integrand(s.integrand, s.density, *n, x);
}

double mvtnit_(int* n, int* nu, double* corr, double* lower, double* upper, int* infi, int* infis,
               double* d, double* e) {
  int selector = 1;
  return fncmvt_0_(&selector, n, nullptr, nu, corr, lower, upper, infi, infis, d, e);
}

double fncmvt_(int* dim, double* x) {
  int selector = 0;
  return fncmvt_0_(&selector, dim, x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
}

// Crude Monte Carlo.
int rcrude_(int* dim, int* batch, RoutineIntegrand integrand, double* errest, double* value,
            int* flag) {
  int d = *dim;
  if (d > ormid::classic::kMaxCrudeDimension) d = ormid::classic::kMaxCrudeDimension;
  ormid::classic::crude_batch(classic_library_state().uniform, g_routine_state.crude, d, *batch,
                              ormid::classic::ByAddress{integrand}, errest, value, *flag);
  return 0;
}

int ranmvt_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr, int* maxevl,
            double* epsabs, double* epsrel, double* errest, double* value, int* status) {
  ormid::classic::crude_monte_carlo(classic_library_state(), *n, *nu, lower, upper, infi, corr,
                                    *maxevl, *epsabs, *epsrel, errest, value, status);
  return 0;
}

// Korobov lattice.
int krosum_(int* dim, double* result, int* p, double* vk, RoutineIntegrand integrand,
            double* alpha, double* x) {
  *result = ormid::classic::korobov_sum(classic_library_state().uniform, *dim, *p, vk,
                                        ormid::classic::ByAddress{integrand}, alpha, x);
  return 0;
}

int krobov_(int* dim, int* minimum, int* maxevl, RoutineIntegrand integrand, double* epsabs,
            double* epsrel, double* errest, double* value, int* status) {
  ormid::classic::korobov_lattice(classic_library_state().uniform, g_routine_state.korobov, *dim,
                                  *minimum, *maxevl, ormid::classic::ByAddress{integrand},
                                  *epsabs, *epsrel, errest, value, status);
  return 0;
}

int kromvt_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr, int* maxevl,
            double* epsabs, double* epsrel, double* errest, double* value, int* status) {
  ormid::classic::korobov_method(classic_library_state(), g_routine_state.kromvt, *n, *nu, lower,
                                 upper, infi, corr, *maxevl, *epsabs, *epsrel, errest, value,
                                 status);
  return 0;
}

}  // extern "C"

// Batch functions: libormid-mvt exports the plain names, libormid-mvt1 the
// underscored ones.
ORMID_DEFINE_CLASSIC_BATCH(dllranmvt, ranmvt_)
ORMID_DEFINE_CLASSIC_BATCH(_dllranmvt, ranmvt_)
ORMID_DEFINE_CLASSIC_BATCH(dllkromvt, kromvt_)
ORMID_DEFINE_CLASSIC_BATCH(_dllkromvt, kromvt_)
