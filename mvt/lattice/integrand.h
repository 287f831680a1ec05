// The integrand of the lattice integrator: the setup that reduces a
// problem (and answers the closed-form cases), and the function of a point
// of the unit cube whose integral is the probability.
#ifndef ORMID_MVT_LATTICE_INTEGRAND_H
#define ORMID_MVT_LATTICE_INTEGRAND_H

#include "mvt/lattice/chi_quantile.h"
#include "mvt/lattice/problem_setup.h"

namespace ormid::lattice {

// Written by the setup, read by every integrand call of that problem.
struct IntegrandState {
  double a[kMaxVariables] = {};
  double b[kMaxVariables] = {};
  double dl[kMaxVariables] = {};
  int infi[kMaxVariables] = {};
  double cov[kMaxPacked] = {};
  // Expected values during the setup, sampled values during an integrand
  // call; kept from one problem to the next.
  double y[kMaxVariables] = {};
  int nu = 0;          // below 1: normal
  double snu = 0.0;    // sqrt(nu) when the t integrand will be used
  // Bound of what joining nearly dependent rows as dependent can change
  // the probability by (0 when every dependent row is exactly dependent).
  double reduction_cost = 0.0;
  // Degrees of freedom that are not a whole number (0: nu is the whole
  // story), with the log of their chi constant. Only libormid sets them;
  // nu is then 1, marking the t integrand.
  double real_nu = 0.0;
  double real_lkn = 0.0;
};

// The radial scale chi_nu^-1(p) / sqrt(nu) of a t integrand at the last
// coordinate p.
inline double radial_scale(const IntegrandState& s, ChiCache& chi, double p) {
  if (s.real_nu > 0.0) return real_chi_upper_quantile(s.real_nu, s.real_lkn, p) / s.snu;
  return chi_upper_quantile(chi, s.nu, p) / s.snu;
}

// Closed forms (mvspcl_): setup failure, no finite limit, one variable, two
// variables (a dependent pair or a bivariate problem). Otherwise nd becomes
// the integration dimension (one coordinate fewer in the normal case).
void closed_forms(int* nd, int nu, double* a, double* b, double* dl, double* cov, int* infi,
                   double* snu, double* value, double* errest, int* status);

// Setup of a Student t problem with real degrees of freedom nu >= 1 that
// are not a whole number: as setup_integrand, but without the closed forms
// of one and two variables (their t functions take whole degrees of
// freedom), which the lattice rule integrates instead.
int setup_real_df_integrand(IntegrandState& s, int n, double nu, const double* corr,
                            const double* lower, const double* upper, const double* dl,
                            const int* infi, int* nd, double* value, double* errest);

// Setup (mvints_) of a problem of dimension 0 <= n <= kMaxVariables.
// Returns the status (0, or 3 for a matrix that is not positive
// semidefinite); nd is the integration dimension (0 when answered in closed
// form, in which case value and errest hold the answer).
int setup_integrand(IntegrandState& s, int n, int nu, const double* corr, const double* lower,
                    const double* upper, const double* dl, const int* infi, int* nd, double* value,
                    double* errest);

// Sequential conditioning over the first `rows` rows (mvvlsb_): the product
// of the blocks' conditional interval probabilities, the block variables
// drawn from x by inverse transform. r scales the limits. Writes y, the last
// block's bounds di and ei, and the number of closed blocks ny.
double sequential_conditioning(int rows, const double* x, double r, const double* dl,
                               const int* infi, const double* a, const double* b, const double* cov,
                               double* y, double* di, double* ei, int* ny);

// The integrand at x (mvsubr_) for the last setup; dim is the integration
// dimension of that setup. In the t case x[dim-1] is turned into the
// radial scale.
inline double evaluate_integrand(IntegrandState& s, ChiCache& chi, int dim, const double* x) {
  double r = 1.0;
  int rows = dim + 1;
  if (s.nu > 0) {
    r = radial_scale(s, chi, x[dim - 1]);
    rows = dim;
  }
  double di;
  double ei;
  int ny;
  return sequential_conditioning(rows, x, r, s.dl, s.infi, s.a, s.b, s.cov, s.y, &di, &ei, &ny);
}

}  // namespace ormid::lattice

#endif
