// The multivariate batch loop over a recording routine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mvt/batch/batch_loop.h"

namespace {

// One recorded call. Limits and codes are copied, so they can be checked after the loop returns.
// The remaining arrays are kept as bare pointers, so a test can check that the host's own array
// was passed on.
struct Call {
  int n, nu, maxevl;
  std::vector<double> lower, upper;
  std::vector<int> codes;
  double* corr;
  double* dl;
  double* epsabs;
  double* epsrel;
};

// Global because the routine is a plain function and has no argument through which a test could
// hand it a place to record.
std::vector<Call> calls;

// Stores what it was given and answers with values derived from the row.
int record_classic(int* n, int* nu, double* lower, double* upper, int* infi, double* corr,
                   int* maxevl, double* epsabs, double* epsrel, double* errest, double* value,
                   int* status) {
  // Like every routine, reads the limits only for a dimension it can solve.
  const int width = *n > 0 && *n <= 100 ? *n : 0;
  // With width 0 the ranges are empty, so null limits are not read. The answers below use the size
  // after this push: the first call gives error 0.001 and status 1, the second 0.002 and 2.
  calls.push_back({*n, *nu, *maxevl, std::vector<double>(lower, lower + width),
                   std::vector<double>(upper, upper + width), std::vector<int>(infi, infi + width),
                   corr, nullptr, epsabs, epsrel});
  *errest = 0.001 * static_cast<double>(calls.size());
  *value = width > 0 ? upper[0] - lower[0] : -1;
  *status = static_cast<int>(calls.size()) % 3;
  return 0;
}

// Records through record_classic, which stores a null dl, and then fills that field in on the
// newest entry.
int record_lattice(int* n, int* nu, double* lower, double* upper, int* infi, double* corr,
                   double* dl, int* maxevl, double* epsabs, double* epsrel, double* errest,
                   double* value, int* status) {
  record_classic(n, nu, lower, upper, infi, corr, maxevl, epsabs, epsrel, errest, value, status);
  calls.back().dl = dl;
  return 0;
}

class BatchLoop : public ::testing::Test {
 protected:
  // The record outlives a test, so without this the counts would include calls made by earlier
  // tests.
  void SetUp() override { calls.clear(); }
};

TEST_F(BatchLoop, CopiesEachRowInOrderAndTruncatesHostValues) {
  // Each value has a fraction that must be dropped: 2 rows, dimension 3, nu 4 and budget 1000.
  const double nrow = 2.7, n = 3.99, nu = 4.9, maxevl = 1000.5;
  const double lower[6] = {1, 2, 3, 4, 5, 6}, upper[6] = {11, 12, 13, 14, 15, 16};
  // Truncation goes toward zero, so -0.5 becomes 0 and -1.5 becomes -1. Rounding down would give
  // -1 and -2 and change what the codes mean.
  const double infi[6] = {2, -0.5, -1.5, 1.9, 0, -7};
  double corr[3] = {0.1, 0.2, 0.3}, epsabs = 1e-3, epsrel = 0;
  double errest[2], value[2], status[2];
  EXPECT_EQ(ormid::batch::run_classic(record_classic, &nrow, &n, &nu, lower, upper, infi, corr,
                                      &maxevl, &epsabs, &epsrel, errest, value, status),
            0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].n, 3);
  EXPECT_EQ(calls[0].nu, 4);
  EXPECT_EQ(calls[0].maxevl, 1000);
  EXPECT_EQ(calls[0].lower, (std::vector<double>{1, 2, 3}));
  // Row 1 starts at index 3, which shows that the stride is the truncated dimension and not 3.99.
  EXPECT_EQ(calls[1].upper, (std::vector<double>{14, 15, 16}));
  EXPECT_EQ(calls[0].codes, (std::vector<int>{2, 0, -1}));
  EXPECT_EQ(calls[1].codes, (std::vector<int>{1, 0, -7}));
  // The host's own correlations and tolerances are handed over as they are.
  EXPECT_EQ(calls[0].corr, corr);
  EXPECT_EQ(calls[1].epsabs, &epsabs);
  EXPECT_EQ(calls[1].epsrel, &epsrel);
  EXPECT_EQ(errest[0], 0.001);
  EXPECT_EQ(errest[1], 0.002);
  // The first row's upper[0] - lower[0] is 11 - 1.
  EXPECT_EQ(value[0], 10);
  EXPECT_EQ(status[0], 1.0);
  EXPECT_EQ(status[1], 2.0);
}

TEST_F(BatchLoop, NoRowsWritesNothing) {
  const double n = 2, nu = 1, maxevl = 10;
  double corr[1] = {0}, eps = 0, out[3] = {-5, -5, -5};
  // 0.9 truncates to no rows, and NaN and minus infinity must count as none too. The limit arrays
  // are null, so reading a row would fail.
  for (double nrow : std::initializer_list<double>{0.0, 0.9, -3.0, NAN, -INFINITY}) {
    EXPECT_EQ(ormid::batch::run_classic(record_classic, &nrow, &n, &nu, nullptr, nullptr, nullptr,
                                        corr, &maxevl, &eps, &eps, out, out + 1, out + 2),
              0);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(out[0], -5);
}

TEST_F(BatchLoop, DimensionBelowOneStillCallsOncePerRow) {
  const double nrow = 3, nu = 1, maxevl = 10;
  double corr[1] = {0}, eps = 0, errest[3], value[3], status[3];
  // The loop does not filter such dimensions but leaves it to the routine to report them, once per
  // row. NaN must arrive as a value of at most 0.
  for (double n : std::initializer_list<double>{0.0, -4.0, NAN}) {
    calls.clear();
    ormid::batch::run_classic(record_classic, &nrow, &n, &nu, nullptr, nullptr, nullptr, corr,
                              &maxevl, &eps, &eps, errest, value, status);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_LE(calls[0].n, 0);
    // The recorder answers -1 when it has no limits to read, so this shows that the last row got
    // its answer too.
    EXPECT_EQ(value[2], -1);
  }
}

TEST_F(BatchLoop, LatticeLoopHandsOverTheNonCentralities) {
  const double nrow = 1, n = 2, nu = 0, maxevl = 10;
  const double lower[2] = {0, 0}, upper[2] = {1, 1}, infi[2] = {2, 2};
  double corr[1] = {0.5}, dl[2] = {0.1, 0.2}, eps = 0, errest, value, status;
  ormid::batch::run_lattice(record_lattice, &nrow, &n, &nu, lower, upper, infi, corr, dl, &maxevl,
                            &eps, &eps, &errest, &value, &status);
  ASSERT_EQ(calls.size(), 1u);
  // Compares addresses: the routine must get the host's own array.
  EXPECT_EQ(calls[0].dl, dl);
  EXPECT_EQ(value, 1);
}

TEST_F(BatchLoop, HugeCountsSaturateAndLeaveTheHostArraysUnread) {
  // Null host arrays: any read of a limit or code would crash.
  const double nrow = 2, nu = 1e300, maxevl = -1e300;
  double corr[1] = {0}, eps = 0, errest[2], value[2], status[2];
  // 101 is one more than the recorder accepts and is passed on unchanged. The larger values do not
  // fit an int, and converting them directly would be undefined in C++, so they must be clamped
  // first.
  for (double n : std::initializer_list<double>{101.0, 1e300, INFINITY}) {
    calls.clear();
    EXPECT_EQ(ormid::batch::run_classic(record_classic, &nrow, &n, &nu, nullptr, nullptr, nullptr,
                                        corr, &maxevl, &eps, &eps, errest, value, status),
              0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].n, n == 101.0 ? 101 : 2147483647);
    EXPECT_EQ(calls[0].nu, 2147483647);
    // The smallest int is written as a difference because 2147483648 itself does not fit an int.
    EXPECT_EQ(calls[0].maxevl, -2147483647 - 1);
  }
}

}  // namespace
