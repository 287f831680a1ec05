// Problem reduction and separation-of-variables integrand shared by the
// classic methods. The setup drops the doubly infinite variables to the end,
// orders the others greedily (smallest conditional interval probability
// first), factors the correlation matrix in that order and scales rows and
// limits by the diagonal; the integrand then maps a point of the unit cube
// of dimension m - 1 to a product of conditional t interval probabilities
// whose integral is the rectangle probability.
//
// Index convention: arrays are 0-based here; "variable i" (1-based) is
// element i - 1. Packed matrices: element (i, j), j <= i, 1-based, sits at
// position i(i - 1)/2 + j - 1.
#ifndef ORMID_MVT_CLASSIC_SEPARATION_INTEGRAND_H
#define ORMID_MVT_CLASSIC_SEPARATION_INTEGRAND_H

#include "mvt/classic/t_functions.h"

namespace ormid::classic {

constexpr int kMaxClassicDimension = 20;

// Shared state of fncmvt_0_ (written by setup, read by evaluate). Rows
// 1..regular are the integration rows; rows regular + 1 .. regular +
// dependent are exact linear functions of them, each a constraint on the
// variable of row depends_on (see dependent_rows.h).
struct SeparationIntegrand {
  double a[20], b[20]; int infi[20]; double cov[210]; double y[20]; int nu; double d1, e1;
  int regular, dependent; int depends_on[20];
};

// mvtlms_: d, e := interval probabilities of a t variable with nu dof.
// Whenever e would come out below d it is set to d, so every interval
// probability e - d is at least 0: for a reversed interval (lower above
// upper), and for limits deep in the lower tail, where the rounding noise
// of the distribution function can put the two values in the wrong order.
void t_limits(int nu, double lower, double upper, int code, double* d, double* e);

// rcswap_: exchange variables p < q (1-based) of a, b, infi and the packed symmetric cov of order n.
void swap_variables(int p, int q, double* a, double* b, int* infi, int n, double* cov);

// mvtsrt_: the reduction (arrays 0-based in C++, meaning as the routine's 1-based description).
// Degrees of freedom nu + i that would pass the 32-bit range saturate at
// its limit. Returns 0, or kNotPositiveSemidefiniteStatus (3) when, once no
// row with a positive conditional variance is left, a remaining conditional
// variance is below -1e-6 i^2 or a remaining conditional covariance above
// that in magnitude (i the position), or one of them is not a number: the
// correlation matrix is then not positive semidefinite. The outputs are
// written either way.
int reduce_problem(int n, int nu, const double* lower, const double* upper, const double* corr,
                   const int* infi_in, double* y, int* infis, double* a, double* b, int* infi_out,
                   double* cov, double* d, double* e);

// mvtnit_: setup on the shared state; returns 0.0 (methods store it, truncated, as their initial status),
// or 3.0 when the correlation matrix is not positive semidefinite (the methods then report value 0,
// error 1, status 3). Dependent rows are attached to the variables they constrain, and *infis counts
// them with the doubly infinite variables: n - *infis is the number of integration variables, and
// *d, *e take their constraints on the first variable into account.
// A dimension above kMaxClassicDimension (which the state cannot hold) or
// degrees of freedom outside the methods' range (method_domain.h) change
// nothing and return 2.0, the methods' out-of-range status; the methods
// reject both before calling.
double setup_integrand(SeparationIntegrand& s, int n, int nu, const double* corr, const double* lower,
                       const double* upper, const int* infi, int* infis, double* d, double* e);

// fncmvt_: integrand value at x (dim coordinates) for the last setup.
// Requires dim <= kMaxClassicDimension - 1; dim below 1 returns e1 - d1.
double evaluate_integrand(SeparationIntegrand& s, TDensityCache& cache, int dim, const double* x);

}  // namespace ormid::classic

#endif
