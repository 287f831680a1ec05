// Positive semidefiniteness of a correlation matrix, decided before any
// method integrates (the methods differ in what they do with such a
// matrix; the library refuses it for all of them alike).
#ifndef ORMID_API_PSD_CHECK_H
#define ORMID_API_PSD_CHECK_H

namespace ormid::api {

// Pivots within this distance of 0 count as 0 (rounding of a singular matrix).
constexpr double kPsdTolerance = 1e-10;

// Cholesky factorization with diagonal pivoting of the unit-diagonal
// matrix with packed correlations corr (strictly lower triangle row by
// row). False when the largest remaining pivot is below -kPsdTolerance, or
// when every remaining pivot is at most kPsdTolerance and a remaining
// off-diagonal entry exceeds it in magnitude. work holds n*n doubles.
bool positive_semidefinite(int n, const double* corr, double* work);

}  // namespace ormid::api

#endif
