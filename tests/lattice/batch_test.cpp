// dllqrsvnmvt: the multivariate batch loop bound to mvtdst_.
#include <gtest/gtest.h>

#include <cmath>

#include "host_library.h"
#include "ormid/batch.h"

namespace {

// The limits and codes hold n values per row, one row after the other, while the three
// correlations and the shifts dl serve all rows.
TEST(LatticeBatch, RowsAreSolvedInOrderWithTheirOwnLimits) {
  const ormid_test::HostLibrary lib(ormid_test::kMvt2Path);
  auto batch = lib.function<decltype(&::dllqrsvnmvt)>("dllqrsvnmvt");
  ASSERT_NE(batch, nullptr);
  // n given as 3.99 is 3; codes as doubles (1.7 -> 1, -0.5 -> 0).
  double nrow = 3, n = 3.99, nu = 0.5, maxevl = 100000.9, epsabs = 1e-4, epsrel = 0;
  double lower[9] = {0, 0, 0, 0, 0, 0, -1, -1, -1};
  double upper[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
  // The first two rows are the same orthant, above 0 in each coordinate. The third bounds only its
  // first coordinate, as -1.5 truncates to -1.
  double infi[9] = {1.7, 1, 1, 1, 1, 1, 2, -1.5, -1};
  double corr[3] = {0.5, 0.5, 0.5}, dl[3] = {0, 0, 0};
  double errest[3], value[3], status[3];
  EXPECT_EQ(batch(&nrow, &n, &nu, lower, upper, infi, corr, dl, &maxevl, &epsabs, &epsrel, errest,
                  value, status),
            0);
  // With all correlations 0.5 the orthant has probability 1/8 + 3 asin(0.5)/(4 pi) = 1/4.
  EXPECT_NEAR(value[0], 0.25, 3 * errest[0]);
  EXPECT_NEAR(value[1], 0.25, 3 * errest[1]);
  EXPECT_NE(value[0], value[1]) << "the generator moves on between rows";
  EXPECT_EQ(status[0], 0.0);
  // One bounded coordinate leaves P(-1 <= X <= 1), which is computed directly: the error estimate
  // is a fixed 2e-16 and not a sampled one.
  EXPECT_NEAR(value[2], 0.5 * std::erfc(-1 / std::sqrt(2.0)) - 0.5 * std::erfc(1 / std::sqrt(2.0)), 1e-14);
  EXPECT_EQ(errest[2], 2e-16);
  // Dimension out of range in every row; the call still returns 0.
  double big = 101;
  // 101 variables have 101 * 100 / 2 = 5050 correlations, which is 101 * 50; the limits and codes
  // are sized for two rows.
  double many[101 * 2] = {}, manycodes[101 * 2] = {}, manycorr[101 * 50] = {}, manydl[101] = {};
  nrow = 2;
  EXPECT_EQ(batch(&nrow, &big, &nu, many, many, manycodes, manycorr, manydl, &maxevl, &epsabs,
                  &epsrel, errest, value, status),
            0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(status[i], 2.0);
    EXPECT_EQ(value[i], 0.0);
    EXPECT_EQ(errest[i], 1.0);
  }
}

}  // namespace
