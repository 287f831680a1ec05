/*
 * Both functions return strictly lower triangles row by row, the packed form that a --corr list
 * takes. Fewer than two comparisons give an empty list.
 */
#include "cli/comparisons.h"

#include <cmath>
#include <utility>

namespace ormid_cli {

std::vector<double> many_to_one_correlations(const std::vector<double>& sizes) {
  std::vector<double> lambda;
  // Starts at 1 because group 0 is the control, so lambda[0] belongs to group 1. Equal sizes make
  // each lambda sqrt(1/2) and each correlation 0.5.
  for (size_t i = 1; i < sizes.size(); ++i) lambda.push_back(std::sqrt(sizes[i] / (sizes[i] + sizes[0])));
  std::vector<double> packed;
  for (size_t i = 1; i < lambda.size(); ++i)
    for (size_t j = 0; j < i; ++j) packed.push_back(lambda[i] * lambda[j]);
  return packed;
}

std::vector<double> all_pairs_correlations(const std::vector<double>& sizes) {
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < sizes.size(); ++i)
    for (size_t j = i + 1; j < sizes.size(); ++j) pairs.emplace_back(i, j);
  // Cov(mean_i - mean_j, mean_k - mean_l) in units of the variance.
  auto cov = [&](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b) {
    // Different groups contribute nothing. With equal sizes, (0,2) against (0,1) gives 0.5, and
    // (1,2) against (0,1) gives -0.5.
    auto shared = [&](size_t g, size_t h) { return g == h ? 1.0 / sizes[g] : 0.0; };
    return shared(a.first, b.first) - shared(a.first, b.second) - shared(a.second, b.first) +
           shared(a.second, b.second);
  };
  std::vector<double> packed;
  for (size_t i = 1; i < pairs.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      packed.push_back(cov(pairs[i], pairs[j]) /
                       std::sqrt(cov(pairs[i], pairs[i]) * cov(pairs[j], pairs[j])));
  return packed;
}

}  // namespace ormid_cli
