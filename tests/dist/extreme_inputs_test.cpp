// Inputs at the edges of the bivariate routines that the formulas got
// wrong: each case gives the value the routine returned before its mend in
// a comment, and the value it must give now.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "host_library.h"
#include "overflow_grid.h"
#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "ormid/batch.h"

namespace {

using ormid::bivariate_complement;
using ormid::bivariate_rectangle;
using ormid::bvn_rectangle;
using ormid::bvt_lower_orthant;
using ormid::student_cdf;

struct OrthantCase {
  int nu;
  double h, k, r;
  double expect;  // the probability to about 1e-15
  const char* before;
};

// Odd nu with both limits large: the closed-form angle is a tiny negative
// number that was kept instead of wrapped to 1 + angle. Products that
// overflow gave atan2(inf, inf). Even nu beyond 3.4e153: the leading factor
// h / sqrt((nu + h*h) * 16) was 0 instead of 1/4.
TEST(ExtremeInputs, OrthantsWithLargeLimits) {
  const OrthantCase cases[] = {
      {1, 1e15, 1e15, 0, 1, "-5.4e-16"},
      {3, 1e16, 1e16, 0, 1, "2.5e-32"},
      {3, 1e80, 1e80, 0, 1, "9.4e-81"},
      {5, 1e20, 1e20, 0.5, 1, "4.0e-60"},
      {1, 1e103, 1e103, 0, 1, "0.875"},
      {1, 1e103, -1e103, 0, 0, "0.125"},
      {1, -1e120, 1e120, 0.3, 0, "0.125"},
      {2, 4e153, 4e153, 0, 1, "0.25"},
      {4, -4e153, 1, 0, 0, "0.25"},
      {2, 4e153, 1, 0, student_cdf(2, 1), "0.539"},
      // Even nu with d^2 + (1 - r^2)(nu + e^2) beyond the largest double
      // while d^2 is not: the squared ratios came out 0.
      {2, -1e154, -1e154, 0, 0, "-0.25"},
      {2, 1e154, 1e154, 0, 1, "0.75"},
      {6, -1e154, 1.3e154, 0, 0, "0.25"},
      // r = -1, odd nu: T2 = -T1, so h + k < 0 leaves nothing.
      {1, -1, 0.999, -1, 0, "0.99999999999999678"},
      {3, -1, 0.999, -1, 0, "0.9999999999999971"},
      {5, -3, 1, -1, 0, "about 1"},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(bvt_lower_orthant(c.nu, c.h, c.k, c.r), c.expect, 1e-15)
        << "nu " << c.nu << " h " << c.h << " k " << c.k << " r " << c.r << " (was " << c.before
        << ")";
  }
  // Near 1 from 1e14 on: 1 - P is about (h + k) / (pi h k) for nu = 1, to
  // the spacing of doubles below 1.
  EXPECT_NEAR(1 - bvt_lower_orthant(1, 1e15, 1e15, 0), 2 / (M_PI * 1e15), 1.2e-16);
  // The same through the rectangle front, codes (0, 0).
  const double origin[2] = {0, 0}, far[2] = {4e153, 4e153};
  const int zero[2] = {0, 0};
  EXPECT_EQ(bivariate_rectangle(2, origin, far, zero, 0), 1.0);  // was 0.25
}

// Over the range where the series' squared ratios overflow, every orthant
// has its probability; wherever no ratio's denominator overflows the values
// are those of the build before the scaled ratios, to the bit (the hash of
// their bit patterns was taken from that build: 81360 values; the 9360
// values with an overflowing denominator held 2160 wrong ones, among them
// -0.25 for nu = 2 at h = k = -1e154).
TEST(ExtremeInputs, OrthantsOverTheRangeWhereTheRatiosOverflow) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the kept values' bits
  int kept = 0;
  int scaled = 0;
  overflow_grid::for_each_point(
      [](int nu, double x) { return student_cdf(nu, x); },
      [&](int nu, double h, double k, double r, double expected) {
        const double v = bvt_lower_orthant(nu, h, k, r);
        EXPECT_NEAR(v, expected, 1e-12) << "nu " << nu << " h " << h << " k " << k << " r " << r;
        if (overflow_grid::ratio_overflows(nu, h, k, r)) {
          ++scaled;
          return;
        }
        ++kept;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
          hash ^= (bits >> (8 * i)) & 0xff;
          hash *= 1099511628211ull;
        }
      });
  EXPECT_EQ(kept, 81360);
  EXPECT_EQ(scaled, 9360);
  EXPECT_EQ(hash, 0x5985ad6b5a1edaebull);
}

// A code-2 interval with its lower limit above the upper one is empty.
TEST(ExtremeInputs, ReversedIntervalsAreEmpty) {
  const double lower[2] = {0.5, -1}, upper[2] = {-0.5, 1};
  const int both[2] = {2, 2}, first_only[2] = {2, -1};
  EXPECT_EQ(bvn_rectangle(lower, upper, both, 0.3), 0.0);               // was -0.269
  EXPECT_EQ(bivariate_rectangle(3, lower, upper, both, 0.3), 0.0);      // was -0.244
  EXPECT_EQ(bivariate_rectangle(0, lower, upper, first_only, 0.3), 0.0);  // was -0.383
  const double lower2[2] = {-1, 0.5}, upper2[2] = {1, -0.5};
  EXPECT_EQ(bivariate_rectangle(4, lower2, upper2, both, -0.2), 0.0);  // was -0.246
  // Outside an empty interval is everywhere: the complement is the other
  // variable's probability of lying outside its own interval.
  const double l[2] = {5, -1}, u[2] = {-5, 1};
  const double other = 2 * student_cdf(3, -1);
  EXPECT_NEAR(bivariate_complement(3, l, u, both, 0.3), other, 1e-16);  // was 0.769
  EXPECT_NEAR(bivariate_complement(0, l, u, both, 0.3), 2 * ormid::normal_cdf(-1), 1e-16);  // was 0.635
  const double l2[2] = {5, 6}, u2[2] = {-5, -6};
  EXPECT_EQ(bivariate_complement(7, l2, u2, both, 0.9), 1.0);  // was 3.996
}

// Far in a tail the orthant sums cancel to within the series' accuracy and
// came back slightly negative; a probability is never below 0.
TEST(ExtremeInputs, FarTailRectanglesAreNotNegative) {
  const double lower[2] = {-1, -INFINITY}, upper[2] = {1, -1e9};
  const int codes[2] = {2, 0};
  EXPECT_EQ(bivariate_rectangle(2, lower, upper, codes, 0), 0.0);  // was -3.2e-10
  // The orthant kernel itself keeps the formula's value.
  EXPECT_LT(bvt_lower_orthant(2, -1e13, 1, 0), 0.0);
  const double l[2] = {-1e13, -1e13}, u[2] = {-1e13 + 1, 1};
  const int c[2] = {2, 2};
  const double p = bivariate_rectangle(2, l, u, c, 0);
  EXPECT_GE(p, 0.0);
  EXPECT_LE(p, 1e-12);
}

// The t distribution function's closed form rounded to above 1 in the
// upper tail for large nu.
TEST(ExtremeInputs, TDistributionFunctionAtMostOne) {
  EXPECT_EQ(student_cdf(100000, 40), 1.0);  // was 1 + 6.7e-16
  for (int nu : {3, 4, 999, 1000, 99999, 100000})
    for (double t : {8.0, 40.0, 1e3, 1e8}) EXPECT_LE(student_cdf(nu, t), 1.0) << nu << " " << t;
}

// Degrees of freedom above 100000 are refused with not-a-number at once;
// the series would run about nu/2 steps (28 s per row near 2^31).
TEST(ExtremeInputs, DegreesOfFreedomAboveTheBound) {
  const double lower[2] = {-1, -1}, upper[2] = {1, 1};
  const int both[2] = {2, 2};
  EXPECT_TRUE(std::isnan(bivariate_rectangle(100001, lower, upper, both, 0.5)));
  EXPECT_TRUE(std::isnan(bivariate_rectangle(INT32_MAX, lower, upper, both, 0.5)));
  EXPECT_TRUE(std::isnan(bivariate_complement(INT32_MAX, lower, upper, both, 0.5)));
  const double at_bound = bivariate_rectangle(100000, lower, upper, both, 0.5);
  EXPECT_GT(at_bound, 0.0);
  EXPECT_NEAR(at_bound, bivariate_rectangle(0, lower, upper, both, 0.5), 1e-5);

  ormid_test::HostLibrary lib(ormid_test::kMvt2Path);
  auto batch = lib.function<decltype(&dllmvbvt)>("dllmvbvt");
  ASSERT_NE(batch, nullptr);
  double nrow = 2, nu = 2147483647.0;
  double l1[2] = {-1, 0}, u1[2] = {1, 2}, l2[2] = {-1, 0}, u2[2] = {1, 2};
  double i1[2] = {2, 2}, i2[2] = {2, 2}, corr[2] = {0.5, -0.2}, value[2] = {0, 0};
  EXPECT_EQ(batch(&nrow, &nu, l1, u1, l2, u2, i1, i2, corr, value), 0);
  EXPECT_TRUE(std::isnan(value[0]) && std::isnan(value[1]));
}

}  // namespace
