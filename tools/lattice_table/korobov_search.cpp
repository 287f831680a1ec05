/*
 * Fills one table row at a time with the multipliers that score best on the lattice criterion.
 * search_row gathers the multipliers to score, from the given entries and from
 * candidate_multipliers, runs criterion_sums once on each, and then picks the smallest sum column
 * by column. The sums leave out what is equal for all multipliers of a size; mean_square_error
 * puts it back to give the error itself. Nothing is shared between calls, so a row depends only on
 * its arguments.
 */
#include "korobov_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

namespace ormid_tools {

namespace {

// splitmix64: a small, fully defined generator, so the candidate subsets
// are the same on every platform.
uint64_t next_random(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}


// '*' becomes 0, which cannot clash with a typed index because values below 1 are refused.
// Trailing characters, as in "3x", are refused too.
bool parse_index(const std::string& s, int* out) {
  if (s == "*") {
    *out = 0;
    return true;
  }
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || v < 1) return false;
  *out = static_cast<int>(v);
  return true;
}

// Returns a pointer into `fixed`, or null when the entry is to be searched freely.
const FixedEntry* find_fixed(const std::vector<FixedEntry>& fixed, int row, int column) {
  const FixedEntry* found = nullptr;
  // Later lines override earlier ones; an entry naming its row and column overrides a '*'.
  for (const FixedEntry& e : fixed) {
    if ((e.row == 0 || e.row == row) && (e.column == 0 || e.column == column)) {
      // Counts the named coordinates: "3 *" and "* 5" both score 1, so the later line wins, while
      // "3 5" scores 2 and beats both. The >= is what lets later lines win ties.
      if (found == nullptr || (e.row != 0) + (e.column != 0) >= (found->row != 0) + (found->column != 0))
        found = &e;
    }
  }
  return found;
}

}  // namespace

bool read_fixed_entries(const std::string& path, std::vector<FixedEntry>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string row, column, values;
    if (!(fields >> row)) continue;
    FixedEntry e;
    if (!(fields >> column >> values) || !parse_index(row, &e.row) || !parse_index(column, &e.column)) {
      *error = path + ":" + std::to_string(number) + ": expected 'row column value[,value...]'";
      return false;
    }
    std::istringstream list(values);
    std::string item;
    while (std::getline(list, item, ',')) e.values.push_back(std::stoll(item));
    if (e.values.empty()) {
      *error = path + ":" + std::to_string(number) + ": no value";
      return false;
    }
    // File order must be kept, since find_fixed lets later entries win. Entries read before a bad
    // line stay in `out`.
    out->push_back(e);
  }
  return true;
}

void criterion_sums(int64_t p, int64_t c, const SearchOptions& options, std::vector<double>* out) {
  const int d_max = options.first_dimension + options.columns - 1;
  out->assign(options.columns, 0.0);
  std::vector<int64_t> g(d_max), x(d_max, 0);
  g[0] = 1 % p;
  // Powers of c reduced mod p; the product before reduction must fit in 64 bits.
  for (int j = 1; j < d_max; ++j) g[j] = (g[j - 1] * c) % p;
  const double inv_p = 1.0 / static_cast<double>(p);
  const double weight = 24.0 * options.gamma * options.gamma;
  for (int64_t k = 1; k < p; ++k) {
    double prod = 1.0;
    for (int j = 0; j < d_max; ++j) {
      // x[j] holds k * g[j] mod p, built up by addition. Both terms are below p, so one
      // subtraction is enough.
      x[j] += g[j];
      if (x[j] >= p) x[j] -= p;
      // Doubles and wraps in integers, so t is rounded only once: p = 7, x = 5 gives 10 - 7 = 3, t
      // = 3/7.
      int64_t twice = 2 * x[j];
      if (twice >= p) twice -= p;
      const double t = static_cast<double>(twice) * inv_p;
      prod *= 1.0 - weight * (((t - 2.0) * t + 1.0) * t * t - 1.0 / 30.0);
      // The running product after coordinate j is the full product for dimension j + 1, so one
      // pass serves all columns. With first_dimension 2, j = 1 adds to out[0].
      if (j + 1 >= options.first_dimension) (*out)[j + 1 - options.first_dimension] += prod;
    }
  }
}

double mean_square_error(int64_t p, int64_t c, int d, double gamma) {
  SearchOptions one;
  one.first_dimension = d;
  one.columns = 1;
  one.gamma = gamma;
  std::vector<double> sums;
  criterion_sums(p, c, one, &sums);
  // The k = 0 term, where t is 0 in each coordinate: gamma 0.5 gives a factor of 1.2, so 1.44 for
  // d = 2.
  const double at_zero = std::pow(1.0 + 24.0 * gamma * gamma / 30.0, d);
  return (at_zero + sums[0]) / static_cast<double>(p) - 1.0;
}

std::vector<int64_t> candidate_multipliers(int64_t p, const SearchOptions& options) {
  const int64_t lo = options.half_range ? 2 : 1;
  const int64_t hi = options.half_range ? p / 2 : p - 1;
  std::vector<int64_t> all;
  // Happens for p below 4 with half_range; search_row then leaves 0 in the free columns.
  if (hi < lo) return all;
  const int64_t span = hi - lo + 1;
  // How many multipliers the budget pays for, at a cost of p each. With the defaults, p = 1000
  // affords 10000 and all are tried; p = 100003 affords 99 of a span of 50000, so a subset is
  // drawn.
  const double affordable = options.budget / static_cast<double>(p);
  if (static_cast<double>(span) <= std::max(affordable, static_cast<double>(options.min_candidates))) {
    for (int64_t c = lo; c <= hi; ++c)
      if (std::gcd(c, p) == 1) all.push_back(c);
    return all;
  }
  const int64_t wanted = std::max<int64_t>(options.min_candidates, static_cast<int64_t>(affordable));
  // Mixing in p gives each size its own sequence, and the same arguments repeat the same list,
  // which search_row relies on.
  uint64_t state = options.seed ^ (static_cast<uint64_t>(p) * 0xD1B54A32D192ED03ull);
  // Draw until `wanted` distinct admissible values are collected.
  while (static_cast<int64_t>(all.size()) < wanted) {
    const int64_t c = lo + static_cast<int64_t>(next_random(state) % static_cast<uint64_t>(span));
    if (std::gcd(c, p) != 1) continue;
    if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<int64_t> search_row(int row, const SearchOptions& options,
                                const std::vector<FixedEntry>& fixed) {
  const int64_t p = options.sizes[row - 1];
  std::vector<int64_t> table(options.columns, 0);
  // Which columns are searched freely, which among a given set.
  bool any_free = false;
  std::vector<int64_t> evaluated;
  for (int k = 1; k <= options.columns; ++k) {
    const FixedEntry* e = find_fixed(fixed, row, k);
    if (e == nullptr) {
      any_free = true;
    } else if (e->values.size() > 1) {
      // Given values are scored as they stand, without the range and coprimality filters of
      // candidate_multipliers.
      evaluated.insert(evaluated.end(), e->values.begin(), e->values.end());
    }
  }
  if (any_free) {
    const std::vector<int64_t> base = candidate_multipliers(p, options);
    evaluated.insert(evaluated.end(), base.begin(), base.end());
  }
  std::sort(evaluated.begin(), evaluated.end());
  // The list must be sorted and free of duplicates, so that each multiplier is scored once and can
  // be found by binary search below.
  evaluated.erase(std::unique(evaluated.begin(), evaluated.end()), evaluated.end());

  std::vector<std::vector<double>> sums(evaluated.size());
  for (size_t i = 0; i < evaluated.size(); ++i) criterion_sums(p, evaluated[i], options, &sums[i]);

  const std::vector<int64_t> base = any_free ? candidate_multipliers(p, options) : std::vector<int64_t>();
  for (int k = 1; k <= options.columns; ++k) {
    const FixedEntry* e = find_fixed(fixed, row, k);
    if (e != nullptr && e->values.size() == 1) {
      table[k - 1] = e->values[0];
      continue;
    }
    const std::vector<int64_t>& allowed = e != nullptr ? e->values : base;
    double best = 0.0;
    int64_t best_c = 0;
    for (int64_t c : allowed) {
      // Each allowed value was put into `evaluated` above, so this finds its exact position.
      const size_t i = std::lower_bound(evaluated.begin(), evaluated.end(), c) - evaluated.begin();
      const double s = sums[i][k - 1];
      // best_c == 0 means nothing is chosen yet. Comparing bare sums ranks like the error, as the
      // omitted parts are equal within a column.
      if (best_c == 0 || s < best || (s == best && c < best_c)) {
        best = s;
        best_c = c;
      }
    }
    table[k - 1] = best_c;
  }
  return table;
}

}  // namespace ormid_tools
