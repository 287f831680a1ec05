// The rectangle as a sequence of conditional intervals: variables ordered
// greedily by smallest conditional interval probability (each placed
// variable fixed at its truncated conditional mean), the correlation matrix
// factored in that order, L = the Cholesky factor. Variable k of the order
// is constrained by lower[k] <= (L z)_k <= upper[k] (times the scale s of
// the t case), and with the rows divided by their diagonals by
//   lower[k] / L_kk <= z_k + sum_{j<k} unit(k, j) z_j <= upper[k] / L_kk.
// Variables with both limits infinite come last and are not counted in d.
#ifndef ORMID_MVT_TILTED_SEQUENTIAL_FORM_H
#define ORMID_MVT_TILTED_SEQUENTIAL_FORM_H

namespace ormid::tilted {

constexpr int kMaxVariables = 100;

struct SequentialForm {
  int n;                    // all variables
  int d;                    // variables with a finite limit (placed first)
  double nu;                // degrees of freedom, >= 1 (any real); 0: normal
  int order[kMaxVariables];            // order[k] = the caller's variable placed k-th
  double lower[kMaxVariables];         // normalised limits (divided by L_kk)
  double upper[kMaxVariables];         //   of the first d variables; +-inf
  double diagonal[kMaxVariables];      // L_kk
  double factor[kMaxVariables * kMaxVariables];  // L, row-major n x n, lower triangle
  double unit[kMaxVariables * kMaxVariables];    // L_kj / L_kk (j < k), row-major
};

// Scratch of the ordering: a dense copy of the correlation matrix.
struct FormScratch {
  double matrix[kMaxVariables * kMaxVariables];
  double lower[kMaxVariables];
  double upper[kMaxVariables];
  double expected[kMaxVariables];
};

// Builds the form from standardized limits (infinite where the code says
// so: code 0 = (-inf, upper], 1 = [lower, inf), 2 = both, negative = none)
// and packed correlations (strictly lower triangle, i(i-1)/2 + j). Returns
// false when a constrained variable is (numerically) a linear combination
// of the ones before it: the sequential form has no interval for it then.
bool build_sequential_form(int n, double nu, const double* lower, const double* upper,
                           const int* infi, const double* corr, SequentialForm& form,
                           FormScratch& scratch);

}  // namespace ormid::tilted

#endif
