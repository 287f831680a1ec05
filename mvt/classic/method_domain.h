// The range of problems the classic methods accept, and the outputs they
// give outside it. Every classic method (crude Monte Carlo, Korobov lattice,
// subregion adaptive, spherical-radial) applies the same rule before its
// setup:
//
//   dimension n in 1..max_dimension and degrees of freedom nu in
//   1..kMaxClassicDegreesOfFreedom, otherwise value 0, error 1, status 2.
//
// Degrees of freedom below 1 are refused because the t formulas have no
// meaning there (they give not-a-number or 0/1 steps), and a meaningless
// number must not come back as a valid probability. The t functions cost a
// series of about nu/2 terms per value, so degrees of freedom far beyond
// any that change a result at double precision would turn one call into
// hours (a host value of 1e10 saturates at 2^31 - 1); those are refused
// too, at the bound above which the lattice integrator switches to the
// normal limit.
#ifndef ORMID_MVT_CLASSIC_METHOD_DOMAIN_H
#define ORMID_MVT_CLASSIC_METHOD_DOMAIN_H

namespace ormid::classic {

constexpr int kOutOfRangeStatus = 2;
// A correlation matrix that is not positive semidefinite (or has entries
// that are not numbers): no such distribution exists.
constexpr int kNotPositiveSemidefiniteStatus = 3;
constexpr int kMaxClassicDegreesOfFreedom = 100000;

inline bool classic_dof_in_range(int nu) { return nu >= 1 && nu <= kMaxClassicDegreesOfFreedom; }

inline bool classic_problem_in_range(int n, int nu, int max_dimension) {
  return n >= 1 && n <= max_dimension && classic_dof_in_range(nu);
}

inline void set_out_of_range(double* errest, double* value, int* status) {
  *status = kOutOfRangeStatus;
  *value = 0;
  *errest = 1;
}

// The outputs for a correlation matrix that is not positive semidefinite,
// the same as the lattice integrator gives.
inline void set_not_positive_semidefinite(double* errest, double* value, int* status) {
  *status = kNotPositiveSemidefiniteStatus;
  *value = 0;
  *errest = 1;
}

// An estimate or error estimate that is not a number never counts as
// converged: a status of 0 becomes 1.
inline void refuse_unconverged_nan(double errest, double value, int* status) {
  if (*status == 0 && (errest != errest || value != value)) *status = 1;
}

// The error reported for a problem with one variable left: 2e-16 held in
// single precision.
constexpr double kSingleVariableError = 2.000000033724767e-16;

// Problems that need no integration once the doubly infinite variables are
// dropped: none left (m = 0) gives 1 with error 0; one left (m = 1) gives
// its interval probability e - d. Returns true when the problem was one of
// these and the outputs are written.
inline bool solve_trivial_problem(int m, double d, double e, double* errest, double* value) {
  if (m <= 0) {
    *value = 1;
    *errest = 0;
    return true;
  }
  if (m == 1) {
    *value = e - d;
    *errest = kSingleVariableError;
    return true;
  }
  return false;
}

}  // namespace ormid::classic

#endif
