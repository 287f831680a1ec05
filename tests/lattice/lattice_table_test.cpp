// The lattice rules' size and multiplier tables: shape, admissibility, the
// given entries, quality against random multipliers, and agreement with the
// search tool that produced them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "korobov_search.h"
#include "mvt/lattice/lattice_tables.h"

namespace {

using ormid::lattice::kLatticeColumns;
using ormid::lattice::kLatticeSizeCount;
using ormid::lattice::kLatticeSizes;
using ormid::lattice::lattice_multiplier;

// Multiplier of size index np (1..28) and column k (1..99; dimension k + 1).
int64_t entry(int np, int k) { return lattice_multiplier(np, k + 1); }

TEST(LatticeTable, SizesAndAdmissibleMultipliers) {
  const int32_t sizes[28] = {31,    47,    73,    113,    173,    263,    397,    593,    907,    1361,
                             2053,  3079,  4621,  6947,   10427,  15641,  23473,  35221,  52837,  79259,
                             118891, 178349, 267523, 401287, 601942, 902933, 1354471, 2031713};
  // These stop the test on a mismatch, because the loops below index the tables by 28 and 99.
  ASSERT_EQ(kLatticeSizeCount, 28);
  ASSERT_EQ(kLatticeColumns, 99);
  for (int np = 1; np <= 28; ++np) {
    EXPECT_EQ(kLatticeSizes[np - 1], sizes[np - 1]);
    const int64_t p = kLatticeSizes[np - 1];
    for (int k = 1; k <= 99; ++k) {
      const int64_t c = entry(np, k);
      EXPECT_GE(c, 1) << np << " " << k;
      EXPECT_LE(c, p - 1) << np << " " << k;
      // The range check alone is not enough, since not every size is prime: 601942 is even, and an
      // even multiplier would reach at most half of its residues.
      EXPECT_EQ(std::gcd(c, p), 1) << "size " << p << " column " << k << " multiplier " << c;
    }
  }
  // In the row of size 31 only these five values may occur; the given entries 12, 9 and 3 of the
  // next test are among them.
  for (int k = 1; k <= 99; ++k) {
    const int64_t c = entry(1, k);
    EXPECT_TRUE(c == 3 || c == 7 || c == 9 || c == 12 || c == 13) << k;
  }
}

// The arrays are named by dimension, which is one more than the column: two is column 1, three is
// column 2 and hundred is column 99.
TEST(LatticeTable, GivenColumnsStandInPlace) {
  const int64_t two[28] = {12, 13, 27, 35, 64, 111, 163, 246, 347, 505, 794, 1189, 1763, 2872, 4309,
                           6610, 9861, 10327, 19540, 34566, 31929, 40701, 103650, 165843, 130365,
                           333459, 500884, 858339};
  const int64_t three[28] = {9, 11, 28, 27, 66, 42, 154, 189, 402, 220, 325, 888, 1018, 3233, 3758,
                             6977, 3647, 7582, 19926, 9579, 49367, 69087, 125480, 90647, 236711,
                             375354, 566009, 918142};
  const int64_t hundred[28] = {3, 2, 5, 3, 2, 5, 3, 5, 283, 101, 387, 226, 15, 784, 2133, 1982,
                               2831, 1199, 8394, 9305, 7067, 13134, 88329, 131661, 94453, 13942,
                               457259, 214965};
  for (int np = 1; np <= 28; ++np) {
    EXPECT_EQ(entry(np, 1), two[np - 1]) << np;
    EXPECT_EQ(entry(np, 2), three[np - 1]) << np;
    EXPECT_EQ(entry(np, 99), hundred[np - 1]) << np;
  }
}

// Root mean square error, over fixed random shifts, of the tent-transformed
// shifted rule on prod_j (1 + (3 (1 - 2 x_j)^2 - 1) / 2), whose integral is 1.
double rule_error(int64_t p, int64_t c, int d, const std::vector<double>& shifts) {
  // The shifts lie flat, d per replicate, so at least d of them are needed or the mean below
  // divides by zero.
  const int s_count = static_cast<int>(shifts.size()) / d;
  std::vector<double> g(d);
  // The generator is 1, c, c^2, ... mod p, divided by p. For p = 31 and c = 12 it runs 1/31,
  // 12/31, 20/31, as 144 mod 31 = 20.
  int64_t gj = 1;
  for (int j = 0; j < d; ++j) {
    g[j] = static_cast<double>(gj) / p;
    gj = gj * c % p;
  }
  double sq = 0;
  for (int s = 0; s < s_count; ++s) {
    double sum = 0;
    for (int64_t k = 0; k < p; ++k) {
      double prod = 1;
      for (int j = 0; j < d; ++j) {
        double t = k * g[j] + shifts[s * d + j];
        t -= std::floor(t);
        // The tent gives both ends of the unit interval the same x = 1, so the integrand continues
        // periodically without a jump.
        const double x = std::fabs(2 * t - 1);
        // Each factor lies between 0.5 (x = 0.5) and 2 (x = 0 or 1) and averages 1.
        prod *= 1 + (3 * (1 - 2 * x) * (1 - 2 * x) - 1) / 2;
      }
      sum += prod;
    }
    const double e = sum / p - 1;
    sq += e * e;
  }
  return std::sqrt(sq / s_count);
}

TEST(LatticeTable, ChosenMultipliersBeatTheMedianRandomMultiplier) {
  struct Case {
    int np, dim;
  };
  // A fixed seed makes every run draw the same numbers. The state carries over between cases, so
  // reordering them changes the shifts and multipliers.
  uint64_t state = 12345;
  auto uniform = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits times 2^-53 give a double in [0, 1).
    return (state >> 11) * (1.0 / 9007199254740992.0);
  };
  // Where the dimension is small for the size the choice matters most; in
  // high dimensions every multiplier of a size is about as good.
  for (const Case c : {Case{8, 4}, Case{10, 5}, Case{12, 6}, Case{14, 8}}) {
    const int64_t p = kLatticeSizes[c.np - 1];
    std::vector<double> shifts(32 * c.dim);
    // The chosen and the random multipliers share these 32 shifts, so their errors differ by the
    // multiplier alone.
    for (double& s : shifts) s = uniform();
    const double chosen = rule_error(p, lattice_multiplier(c.np, c.dim), c.dim, shifts);
    std::vector<double> random;
    // Draws from 1..p-1 that share a factor with p are thrown away, until 25 admissible ones are
    // scored.
    while (random.size() < 25) {
      const int64_t m = 1 + static_cast<int64_t>(uniform() * (p - 1));
      if (std::gcd(m, p) == 1) random.push_back(rule_error(p, m, c.dim, shifts));
    }
    // Index 12 of 25 has twelve errors on either side, so it is the median.
    std::nth_element(random.begin(), random.begin() + 12, random.end());
    const double median = random[12];
    EXPECT_LT(chosen, median / 2) << "size " << p << " dimension " << c.dim << ": chosen " << chosen
                                  << ", median random " << median;
  }
}

TEST(LatticeTable, SearchToolReproducesTheSmallerSizes) {
  ormid_tools::SearchOptions options;  // the documented defaults
  // The tool gets all 28 sizes, as search_row picks its size by the 1-based index np.
  options.sizes.assign(kLatticeSizes, kLatticeSizes + kLatticeSizeCount);
  std::vector<ormid_tools::FixedEntry> fixed;
  std::string error;
  ASSERT_TRUE(ormid_tools::read_fixed_entries(
      std::string(ORMID_SOURCE_DIR) + "/tools/lattice_table/lattice_fixed.txt", &fixed, &error))
      << error;
  // The ten rows cover sizes 31 to 1361.
  for (int np = 1; np <= 10; ++np) {
    const std::vector<int64_t> row = ormid_tools::search_row(np, options, fixed);
    ASSERT_EQ(row.size(), 99u);
    // Equality is exact, so a change to the tool's defaults or the fixed entries that alters one
    // of these rows needs a matching change in the table.
    for (int k = 1; k <= 99; ++k) EXPECT_EQ(row[k - 1], entry(np, k)) << "size index " << np << " column " << k;
  }
}

}  // namespace
