// Search for good Korobov lattice multipliers.
//
// A Korobov rule of size p in dimension d has the generator vector
// (1, c, c^2, ..., c^(d-1)) mod p. The integrators apply it with a uniformly
// random shift to tent-transformed integrands (x -> |2x - 1|). The figure
// of merit of a multiplier is the mean square error, over the random shift,
// of that rule on the smooth product test function
//
//   F(x) = prod_{j=1}^{d} (1 + gamma * (3 (1 - 2 x_j)^2 - 1))      (integral 1).
//
// Tent-transformed, each factor is 1 + 12 gamma B2({2t}) (B2 the Bernoulli
// polynomial), whose Fourier coefficients give the closed form
//
//   E(c) = -1 + (1/p) sum_{k=0}^{p-1} prod_{j=1}^{d} (1 - 24 gamma^2 B4({2 k c^(j-1) / p})),
//   B4(t) = t^4 - 2 t^3 + t^2 - 1/30.
//
// The weight gamma is the same for every coordinate because the integrators
// randomly permute the generator vector. Smaller E is better.
#ifndef ORMID_TOOLS_KOROBOV_SEARCH_H
#define ORMID_TOOLS_KOROBOV_SEARCH_H

#include <cstdint>
#include <string>
#include <vector>

namespace ormid_tools {

struct SearchOptions {
  std::vector<int64_t> sizes;   // one row per size
  int first_dimension = 2;      // dimension served by column 1
  int columns = 99;             // column k serves dimension first_dimension + k - 1
  bool half_range = true;       // candidates 2..p/2 (c and p-c give the same E) or 1..p-1
  double budget = 1e7;          // exhaustive search while (candidates * p) <= budget
  int min_candidates = 16;      // random subset size never below this
  uint64_t seed = 20261220;     // seed of the candidate subsets
  double gamma = 0.5;           // coordinate weight of the test function
};

// An entry of the table that is given rather than searched: either one
// value, or a set of allowed values among which the search picks.
// row and column are counted from 1; 0 means every row / every column.
struct FixedEntry {
  int row = 0;
  int column = 0;
  std::vector<int64_t> values;  // one value fixes the entry; several restrict it
};

// Reads "row column value" or "row column v1,v2,..." lines ('*' for all
// rows or columns, '#' starts a comment). Returns false on a syntax error.
bool read_fixed_entries(const std::string& path, std::vector<FixedEntry>* out, std::string* error);

// Sum over k = 1..p-1 of the criterion's product, for every dimension of the
// options' column range (the k = 0 term is the same for every multiplier
// and is left out). out[k] belongs to column k+1.
void criterion_sums(int64_t p, int64_t c, const SearchOptions& options, std::vector<double>* out);

// E(c) of multiplier c for size p in dimension d with weight gamma.
double mean_square_error(int64_t p, int64_t c, int d, double gamma);

// The candidate multipliers examined for size p (sorted, coprime to p):
// every admissible value when that fits the budget, otherwise a subset
// drawn with a generator seeded from (seed, p).
std::vector<int64_t> candidate_multipliers(int64_t p, const SearchOptions& options);

// Chooses row `row` (counted from 1) of the table: table[column-1].
// Ties go to the smaller multiplier.
std::vector<int64_t> search_row(int row, const SearchOptions& options,
                                const std::vector<FixedEntry>& fixed);

}  // namespace ormid_tools

#endif
