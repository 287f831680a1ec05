// The integrand of the spherical-radial method. The setup reduces the
// problem once (doubly infinite variables to the end and dropped, the
// correlation matrix of the remaining m variables factored and scaled to a
// unit diagonal); each integrand value turns the factor by a fresh random
// orthogonal matrix and averages the radial probabilities of the 2m(m - 1)
// directions of a spherical rule.
#ifndef ORMID_MVT_SPHERICAL_SPHERICAL_INTEGRAND_H
#define ORMID_MVT_SPHERICAL_SPHERICAL_INTEGRAND_H

#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/radial_probability.h"

namespace ormid::spherical {

constexpr int kMaxSphericalDimension = 50;

// State shared by the setup and every later integrand value.
struct SphericalIntegrand {
  int nu = 0;
  int infi[kMaxSphericalDimension] = {};  // codes after the reordering
  double a[kMaxSphericalDimension] = {};  // limits after reordering and scaling
  double b[kMaxSphericalDimension] = {};
  // Packed lower triangle of the correlation matrix with its unit diagonal.
  double cov[kMaxSphericalDimension * (kMaxSphericalDimension + 1) / 2] = {};
  // u[i][j] is entry (row i, column j): the scaled lower-triangular factor,
  // then the factor times the random reflections accumulated since the setup.
  double u[kMaxSphericalDimension][kMaxSphericalDimension] = {};
};

// Outputs of the setup.
struct SphericalSetup {
  int infis;   // variables with both limits infinite
  double d, e; // t distribution function at the first variable's scaled limits
  int ns;      // directions per integrand value, 2m(m - 1) for m = n - infis
  // false when the correlation matrix of the m variables is not positive
  // semidefinite (no such distribution; the method reports status 3)
  bool semidefinite;
};

// A reflection is built from y - |y| e_k (y normal, e_k the first axis it
// acts on). When y_k > 0 carries nearly all of |y| the first entry y_k - |y|
// cancels: it keeps only the digits of |y| beyond those of y_k, and the
// reflection it gives misses orthogonality by about 1e-16 |y| / |y_k - |y||.
// The rotations accumulate in u for the rest of the call, so one such
// reflection distorts every later integrand value (values drifting by many
// error estimates at large budgets; a difference that cancels completely
// gave an infinite scale and a factor that is not a number). Where fewer
// than about 6 of the 16 digits would survive (|y_k - |y|| at most
// 1e-10 |y|), the entry is formed as -(|y|^2 - y_k^2) / (y_k + |y|) from
// the other squares, without cancellation: the same reflection, now
// orthogonal to rounding. Elsewhere it is the usual one to the bit.
constexpr double kReflectionCancellation = 1e-10;

// Whether the reflection from y with first entry yk and minus_norm = -|y|
// forms y_k - |y| from the other squares.
bool reflection_cancels(double yk, double minus_norm);

// spmvti_: reduces the problem of dimension n (1..50) into `s`. Arrays are
// 0-based; corr is the packed strictly-lower correlation triangle.
SphericalSetup setup_integrand(SphericalIntegrand& s, int n, int nu, const double* corr,
                               const double* lower, const double* upper, const int* infi);

// spmvt_: one estimate of the probability for the last setup, with
// m = n - infis (2..50). Multiplies the factor by m - 1 random Householder
// reflections (m(m + 1)/2 - 1 normal variates from `uniform`) and returns the
// mean radial probability over the directions.
double evaluate_integrand(SphericalIntegrand& s, CombinedMrgState& uniform, RadialCache& radial,
                          int m);

}  // namespace ormid::spherical

#endif
