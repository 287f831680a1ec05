// The rule sizes and multipliers of the classic Korobov method: shape,
// range, coprimality, the entries that are given, and the searched entries
// reproduced by the lattice-table search.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "korobov_search.h"
#include "mvt/classic/korobov_rules.h"

namespace {

using namespace ormid::classic;

bool is_prime(int p) {
  for (int d = 2; d * d <= p; ++d)
    if (p % d == 0) return false;
  return p > 1;
}

TEST(KorobovTable, SizesArePrimesGrowingByAboutHalf) {
  for (int i = 0; i < kKorobovRuleCount; ++i) {
    EXPECT_TRUE(is_prime(kKorobovPrimes[i])) << kKorobovPrimes[i];
    if (i > 0) {
      const double ratio = double(kKorobovPrimes[i]) / kKorobovPrimes[i - 1];
      EXPECT_GT(ratio, 1.45);
      EXPECT_LT(ratio, 1.56);
    }
  }
  EXPECT_EQ(kKorobovPrimes[0], 173);
  EXPECT_EQ(kKorobovPrimes[16], 115183);
}

TEST(KorobovTable, EveryMultiplierIsAdmissible) {
  for (int np = 1; np <= kKorobovRuleCount; ++np) {
    const int p = kKorobovPrimes[np - 1];
    for (int k = 1; k <= 39; ++k) {
      const int c = korobov_multiplier(np, k);
      EXPECT_GE(c, 2) << np << "," << k;
      EXPECT_LE(c, p / 2) << np << "," << k;
      EXPECT_EQ(std::gcd(c, p), 1) << np << "," << k;
    }
    EXPECT_EQ(korobov_multiplier(np, 40), 0);
  }
}

TEST(KorobovTable, GivenEntries) {
  const int column1[17] = {73,   111,  163,  229,  192,   513,   839,   1148, 1360,
                           2602, 3071, 6280, 9438, 12543, 19397, 22500, 33681};
  const int row1[18] = {73, 34, 57, 9, 12, 2, 16, 30, 30, 42, 70, 86, 2, 53, 53, 30, 30, 5};
  const int row17[18] = {33681, 26530, 42347, 15491, 15491, 15491, 15491, 15491, 24490,
                         5708,  24490, 34535, 204,   23709, 5474,  14302, 38969, 11298};
  const int column18[17] = {5, 124, 16, 149, 394, 412, 147, 924, 426,
                            934, 334, 2, 2, 4, 6301, 871, 11298};
  for (int np = 1; np <= 17; ++np) {
    EXPECT_EQ(korobov_multiplier(np, 1), column1[np - 1]) << np;
    EXPECT_EQ(korobov_multiplier(np, 18), column18[np - 1]) << np;
  }
  for (int k = 1; k <= 18; ++k) {
    EXPECT_EQ(korobov_multiplier(1, k), row1[k - 1]) << k;
    EXPECT_EQ(korobov_multiplier(17, k), row17[k - 1]) << k;
  }
  // Column-major storage: C(np, k) at (np - 1) + 17 (k - 1).
  EXPECT_EQ(kKorobovGenerators[16 + 17 * 1], 26530);
}

TEST(KorobovTable, SearchedEntriesAreReproducedByTheTool) {
  // The same options as the committed command line (see the generated
  // file's header): the 17 sizes, 39 columns, defaults otherwise.
  ormid_tools::SearchOptions options;
  options.sizes.assign(kKorobovPrimes, kKorobovPrimes + kKorobovRuleCount);
  options.columns = 39;
  options.gamma = 0.5;
  std::vector<ormid_tools::FixedEntry> fixed;
  std::string error;
  ASSERT_TRUE(ormid_tools::read_fixed_entries(
      std::string(ORMID_SOURCE_DIR) + "/tools/lattice_table/classic_fixed.txt", &fixed, &error))
      << error;
  // The smaller rows keep the run short; the others come from the same
  // deterministic search.
  for (int np = 1; np <= 6; ++np) {
    const std::vector<int64_t> row = ormid_tools::search_row(np, options, fixed);
    ASSERT_EQ(row.size(), 39u);
    for (int k = 1; k <= 39; ++k) EXPECT_EQ(korobov_multiplier(np, k), row[k - 1]) << np << "," << k;
  }
}

}  // namespace
