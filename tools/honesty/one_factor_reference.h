// Reference rectangle probabilities of one-factor normal and Student t
// vectors, by quadrature of their conditional form, computed without any of
// the library's integrators or distribution functions.
//
// X_i = l_i Z + sqrt(1 - l_i^2) E_i with Z, E_i independent standard
// normal has correlations l_i l_j: given Z = z the variables are independent
// and the probability is a product of univariate intervals, integrated over
// z. A Student t vector is X / s with s^2 a chi-square over nu: the normal
// probability of the limits scaled by s, integrated over log s.
#ifndef ORMID_TOOLS_HONESTY_ONE_FACTOR_REFERENCE_H
#define ORMID_TOOLS_HONESTY_ONE_FACTOR_REFERENCE_H

#include <vector>

namespace ormid::honesty {

struct OneFactorProblem {
  int nu = 0;                    // 0: normal
  std::vector<double> loading;   // l_i, |l_i| < 1
  std::vector<double> lower;     // -inf allowed
  std::vector<double> upper;     // +inf allowed
};

// Packed strictly lower correlation triangle, row by row.
std::vector<double> packed_correlations(const OneFactorProblem& p);

// Infinity codes (0 upper only, 1 lower only, 2 both, -1 none).
std::vector<int> infinity_codes(const OneFactorProblem& p);

// P(lower <= X <= upper), relative accuracy about 1e-12 for the problems of
// the battery; `refinement` multiplies the number of quadrature panels (a
// second value with more panels checks the first).
double one_factor_probability(const OneFactorProblem& p, int refinement = 1);

}  // namespace ormid::honesty

#endif
