// The correlations of multiple comparisons of group means, from the group
// sizes: many-to-one comparisons with a control (the first group) and all
// pairs. The comparison of groups i and j is the difference of their means
// over its standard error; two comparisons correlate as their differences
// share groups.
#ifndef ORMID_CLI_COMPARISONS_H
#define ORMID_CLI_COMPARISONS_H

#include <vector>

namespace ormid_cli {

// Packed correlations (strictly lower triangle, row by row) of the k - 1
// comparisons of groups 1..k-1 with group 0: lambda_i lambda_j with
// lambda_i = sqrt(n_i / (n_i + n_0)).
std::vector<double> many_to_one_correlations(const std::vector<double>& sizes);

// Packed correlations of the k(k-1)/2 comparisons of all pairs i < j in the
// order (0,1), (0,2), ..., (1,2), ...; the matrix is singular (rank k - 1).
std::vector<double> all_pairs_correlations(const std::vector<double>& sizes);

}  // namespace ormid_cli

#endif
