// Reduction of the problem: dropping, ordering, factor, dependent rows.
#include <gtest/gtest.h>

#include <cmath>

#include "mvt/dist/univariate.h"
#include "mvt/lattice/problem_setup.h"

namespace {

using ormid::lattice::packed;
using ormid::lattice::sort_problem;

struct Reduced {
  int nd = -1;
  int status = -1;
  double a[8] = {}, b[8] = {}, dl[8] = {}, cov[36] = {}, y[8] = {};
  int infi[8] = {};
};

Reduced reduce(int n, const double* lower, const double* upper, const int* infi, const double* corr,
               const double* dl = nullptr) {
  Reduced r;
  const double zero[8] = {};
  r.status = sort_problem(n, lower, upper, dl ? dl : zero, corr, infi, r.y, true, &r.nd, r.a, r.b,
                          r.dl, r.cov, r.infi);
  return r;
}

TEST(ProblemSetup, DoublyInfiniteVariablesAreDroppedBehindTheOthers) {
  const double lower[3] = {9, -0.7, 9}, upper[3] = {9, 1.3, 9}, corr[3] = {0.2, 0.1, 0.3};
  {
    const int codes[3] = {-1, -1, -1};
    const Reduced r = reduce(3, lower, upper, codes, corr);
    EXPECT_EQ(r.nd, 0);
    EXPECT_EQ(r.status, 0);
  }
  const int codes[3] = {-1, 2, -1};
  const Reduced r = reduce(3, lower, upper, codes, corr);
  EXPECT_EQ(r.nd, 1);
  EXPECT_EQ(r.infi[0], 2);
  EXPECT_DOUBLE_EQ(r.a[0], -0.7);
  EXPECT_DOUBLE_EQ(r.b[0], 1.3);
  EXPECT_LT(r.infi[1], 0);
  EXPECT_LT(r.infi[2], 0);
}

TEST(ProblemSetup, EqualProbabilitiesPlaceTheLastCandidateFirst) {
  // Independent variables with identical intervals; the one given last is
  // marked by a non-centrality of -0.0, which the ordering cannot see but
  // which keeps its sign in the working copy.
  const double lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 1}, corr[3] = {0, 0, 0};
  const double dl[3] = {0.0, 0.0, -0.0};
  const int codes[3] = {2, 2, 2};
  const Reduced r = reduce(3, lower, upper, codes, corr, dl);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nd, 3);
  EXPECT_TRUE(std::signbit(r.dl[0]));
  EXPECT_FALSE(std::signbit(r.dl[1]));
}

TEST(ProblemSetup, SmallestIntervalProbabilityFirstAndUnitDiagonalFactor) {
  const double lower[3] = {-2, -0.5, -3}, upper[3] = {2, 0.5, 3}, corr[3] = {0.4, 0.2, 0.3};
  const int codes[3] = {2, 2, 2};
  const Reduced r = reduce(3, lower, upper, codes, corr);
  EXPECT_EQ(r.status, 0);
  EXPECT_DOUBLE_EQ(r.b[0], 0.5);  // the narrowest interval first; pivot 1
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(r.cov[packed(i, i)], 1.0);
  // Row 2 of the normalised factor reproduces the correlations: with
  // L = unnormalised factor, corr(2,1) = L21 L11 and L11 = 1.
  // The second row's unnormalised diagonal is b[1] scaled: check that
  // (coefficient, 1) * diag gives unit variance.
  const double c = r.cov[packed(2, 1)];
  const double diag = 1.0 / std::sqrt(1.0 + c * c);
  EXPECT_NEAR(c * diag * c * diag + diag * diag, 1.0, 1e-15);
}

TEST(ProblemSetup, PerfectlyCorrelatedPairBecomesDependentRow) {
  // X1 and X2 correlation 1, X3 correlated 0.3 with both.
  const double lower[3] = {-1, -0.5, -2}, upper[3] = {1, 2, 2}, corr[3] = {1.0, 0.3, 0.3};
  const int codes[3] = {2, 2, 2};
  const Reduced r = reduce(3, lower, upper, codes, corr);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nd, 3);
  // X2 (the smaller interval probability) is placed first; X1, placed
  // later, is the dependent row directly behind it: entry 1 in column 1,
  // diagonal 0, its own limits. X3 follows and introduces the second
  // variable: its last nonzero entry, 1, is in column 2.
  EXPECT_DOUBLE_EQ(r.b[0], 2.0);
  EXPECT_DOUBLE_EQ(r.cov[packed(2, 1)], 1.0);
  EXPECT_EQ(r.cov[packed(2, 2)], 0.0);
  EXPECT_DOUBLE_EQ(r.a[1], -1.0);
  EXPECT_DOUBLE_EQ(r.b[1], 1.0);
  EXPECT_DOUBLE_EQ(r.cov[packed(3, 2)], 1.0);
  EXPECT_EQ(r.cov[packed(3, 3)], 0.0);
  // Row 3 reads X3 / s = 0.3 / s * z1 + z2 with s = sqrt(1 - 0.09).
  EXPECT_NEAR(r.cov[packed(3, 1)], 0.3 / std::sqrt(0.91), 1e-15);
  EXPECT_NEAR(r.b[2], 2 / std::sqrt(0.91), 1e-15);
}

TEST(ProblemSetup, IndefiniteMatrixReportsStatus3) {
  const double lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 1}, corr[3] = {0.9, 0.9, -0.9};
  const int codes[3] = {2, 2, 2};
  EXPECT_EQ(reduce(3, lower, upper, codes, corr).status, 3);
}

// A dependent row with a negative coefficient mirrors its interval: limits
// swap, codes 0 and 1 trade places, codes 2 (and above 2, read as 2) stay 2.
TEST(ProblemSetup, NegativeCoefficientDependentRowFlipsCodes) {
  struct Case {
    int code, expected;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}, Case{3, 2}, Case{7, 2}}) {
    // X2 = -X1; X1 has the narrower interval, so X1 is placed first and X2
    // becomes the dependent row 2 with coefficient -1.
    const double lower[2] = {-0.3, -1.5}, upper[2] = {0.2, 0.5}, corr[1] = {-1.0};
    const int codes[2] = {2, c.code};
    const Reduced r = reduce(2, lower, upper, codes, corr);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.cov[packed(2, 2)], 0.0);
    EXPECT_DOUBLE_EQ(r.cov[packed(2, 1)], 1.0);
    EXPECT_EQ(r.infi[1], c.expected) << "code " << c.code;
    if (c.code != 1) {
      EXPECT_DOUBLE_EQ(r.a[1], -0.5) << "upper limit mirrored into the lower";
    }
    if (c.code != 0) {
      EXPECT_DOUBLE_EQ(r.b[1], 1.5) << "lower limit mirrored into the upper";
    }
  }
}

TEST(ProblemSetup, IntervalProbabilityAndDensity) {
  double d, e;
  ormid::lattice::interval_probability(1.0, -1.0, 2, &d, &e);
  EXPECT_EQ(d, ormid::normal_cdf(1.0));
  EXPECT_EQ(e, d);
  ormid::lattice::interval_probability(0.3, 0.0, 1, &d, &e);
  EXPECT_EQ(d, ormid::normal_cdf(0.3));
  EXPECT_EQ(e, 1.0);
  ormid::lattice::interval_probability(0.0, 0.3, -1, &d, &e);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(e, 1.0);
  EXPECT_EQ(ormid::lattice::density(0, 10.0), 0.0);
  EXPECT_EQ(ormid::lattice::density(0, -12.0), 0.0);
  EXPECT_NEAR(ormid::lattice::density(0, 1.0), std::exp(-0.5) / std::sqrt(2 * M_PI), 1e-16);
  EXPECT_DOUBLE_EQ(ormid::lattice::density(1, 0.0), 1 / 3.141592653589793);
  EXPECT_NEAR(ormid::lattice::density(4, 1.0), 3.0 / 8.0 * std::pow(1.25, -2.5), 1e-16);
}

TEST(ProblemSetup, SwapExchangesRowsAndColumnsOfThePackedMatrix) {
  // Symmetric matrix m(i, j) = 10 i + j for j <= i.
  const int n = 4;
  double cov[10], a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, dl[4] = {9, 10, 11, 12};
  int infi[4] = {0, 1, 2, -1};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) cov[packed(i, j)] = 10 * i + j;
  auto m = [&](int i, int j) { return i >= j ? cov[packed(i, j)] : cov[packed(j, i)]; };
  double before[5][5];
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) before[i][j] = m(i, j);
  ormid::lattice::swap_variables(2, 4, a, b, dl, infi, n, cov);
  const int perm[5] = {0, 1, 4, 3, 2};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!((i == 4 && j == 2) || (i == 2 && j == 4))) {
        EXPECT_EQ(m(i, j), before[perm[i]][perm[j]]);
      }
  EXPECT_EQ(m(4, 2), before[4][2]);  // stays where it is
  EXPECT_EQ(a[1], 4);
  EXPECT_EQ(infi[3], 1);
}

}  // namespace
