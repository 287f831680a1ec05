// Reduction of a rectangle probability problem to sequential form: the
// doubly infinite variables are dropped, the others ordered greedily by
// smallest conditional interval probability, and the correlation matrix is
// factored in that order with every row divided by its diagonal.
//
// Arrays are 0-based in C++; "row i" and "variable i" below count from 1,
// so row i lives at index i-1. Packed matrices hold the lower triangle
// with the diagonal row by row: element (i, j), j <= i, at i(i-1)/2 + j - 1.
#ifndef ORMID_MVT_LATTICE_PROBLEM_SETUP_H
#define ORMID_MVT_LATTICE_PROBLEM_SETUP_H

namespace ormid::lattice {

constexpr int kMaxVariables = 100;
constexpr int kMaxPacked = kMaxVariables * (kMaxVariables + 1) / 2;

// Position of element (i, j), j <= i, both counted from 1, in a packed matrix.
constexpr int packed(int i, int j) { return i * (i - 1) / 2 + j - 1; }

// Probability bounds of a standard normal variable on an interval (mvlims_):
// d = Phi(ai) unless the code is 0, e = Phi(bi) unless the code is 1, then
// e = max(e, d); a negative code gives (0, 1).
void interval_probability(double ai, double bi, int code, double* di, double* ei);

// Standard normal density (nu <= 0; exactly 0 for |x| >= 10) or Student t
// density with nu degrees of freedom (mvtdns_).
double density(int nu, double x);

// Exchanges variables p < q (counted from 1) of a, b, dl, infi and of the
// symmetric matrix of order n in cov (mvswap_).
void swap_variables(int p, int q, double* a, double* b, double* dl, int* infi, int n, double* cov);

// The reduction (mvsort_). Inputs are the caller's problem of dimension
// n <= kMaxVariables; y holds the expected values used to choose the order
// (entries of placed variables are read while later ones are placed).
// Outputs: nd (rows with a finite limit), the normalised limits a and b,
// non-centralities wdl, the packed normalised factor cov and the working
// codes winfi. Infinity codes above 2 are read as 2, so a dependent row with
// a negative coefficient keeps code 2 for them. Returns 0, or 3 when a
// diagonal below the negative threshold was met (the factorization still
// runs to the end, treating that row as dependent).
// reduction_cost, when given, receives a bound of what treating rows as
// dependent can change the probability by (0 when every dependent row is
// exactly dependent): see dependent_row_cost.
int sort_problem(int n, const double* lower, const double* upper, const double* dl,
                 const double* corr, const int* infi, double* y, bool reorder, int* nd, double* a,
                 double* b, double* wdl, double* cov, int* winfi,
                 double* reduction_cost = nullptr);

// A dependent row keeps X' = the part of its variable X on the earlier
// variables it still names (coefficients cov(i, 1..j)) and drops
// E = X - X', the terms it passes over and its residual diagonal: X' and
// E are independent normals. The indicator of each finite limit c changes
// only where X' and X' + E lie on either side of c, with probability at
// most E|E| times the largest density of X': sigma / (pi sd(X')), for the
// normal and, scale by scale, for the t case. The bound for row i (the
// factor as it stands when row i is found dependent; residual = its
// diagonal then) is that times the number of finite limits, at most 1.
double dependent_row_cost(const double* cov, int i, double epsi, double residual, int code);

}  // namespace ormid::lattice

#endif
