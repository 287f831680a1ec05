// Student t distribution function, quantile and reciprocal density against
// high-precision values (reference/t_reference.py), plus the saturation and
// domain rules of the classic side.
#include <gtest/gtest.h>
#include <math.h>

#include <float.h>

#include <vector>

#include "mvt/classic/t_functions.h"
#include "mvt/classic/t_tail_quantile.h"
#include "specified_t_quantile.h"

namespace {

using ormid::classic::classic_normal_quantile;
using ormid::classic::t_cdf;
using ormid::classic::t_density_reciprocal;
using ormid::classic::t_quantile;
using ormid::classic::TDensityCache;

struct TReference {
  int nu;
  double x;
  double value;
};
#include "reference/t_reference_values.inc"

TEST(TCdf, MatchesHighPrecisionValues) {
  for (const TReference& r : kCdfReference) {
    // The closed forms lose relative accuracy far in the lower tail only
    // through the subtraction from 1/2.
    EXPECT_NEAR(t_cdf(r.nu, r.x), r.value, 4e-16 + 1e-12 * r.value) << "nu=" << r.nu << " t=" << r.x;
  }
}

TEST(TCdf, EdgeValues) {
  for (int nu : {1, 2, 3, 8, 41}) EXPECT_EQ(t_cdf(nu, 0.0), 0.5) << nu;
  EXPECT_EQ(t_cdf(1, 1.0), 0.75);
  EXPECT_DOUBLE_EQ(t_cdf(2, 1.0), (1 + 1 / sqrt(3.0)) / 2);
  EXPECT_NEAR(t_cdf(3, -40.0), 1.72e-05, 0.01e-05);
  // Infinite points, and points whose square overflows, are the limits of
  // the distribution function (even nu used to give 0.5 beyond 1.3e154).
  for (int nu : {1, 2, 3, 4, 25}) {
    for (double t : {1e155, 1e308, static_cast<double>(INFINITY)}) {
      EXPECT_EQ(t_cdf(nu, -t), 0.0) << nu << " " << t;
      EXPECT_EQ(t_cdf(nu, t), 1.0) << nu << " " << t;
    }
    EXPECT_NEAR(t_cdf(nu, 1e150), 1.0, 1e-15) << nu;
  }
  // Far in the lower tail rounding is clipped at 0, never negative.
  EXPECT_GE(t_cdf(6, -1e8), 0.0);
}

TEST(TDensityReciprocal, MatchesHighPrecisionValues) {
  TDensityCache cache;
  for (const TReference& r : kDensityReciprocalReference) {
    EXPECT_NEAR(t_density_reciprocal(cache, r.nu, r.x), r.value, 1e-13 * r.value)
        << "nu=" << r.nu << " t=" << r.x;
  }
}

TEST(TDensityReciprocal, DoesNotDependOnThePreviousDegreesOfFreedom) {
  TDensityCache fresh;
  const double direct = t_density_reciprocal(fresh, 5, 2.0);
  EXPECT_NEAR(direct, 15.4, 0.05);
  TDensityCache used;
  for (int nu : {3, 4, 5, 6, 5, 9, 3, 5}) {
    TDensityCache single;
    EXPECT_EQ(t_density_reciprocal(used, nu, 0.7), t_density_reciprocal(single, nu, 0.7)) << nu;
  }
  EXPECT_EQ(t_density_reciprocal(used, 5, 2.0), direct);
  EXPECT_DOUBLE_EQ(t_density_reciprocal(used, 1, 0.0), 3.141592653589793);
  EXPECT_DOUBLE_EQ(t_density_reciprocal(used, 2, 0.0), 2 * sqrt(2.0));
}

TEST(TQuantile, MatchesHighPrecisionValues) {
  TDensityCache cache;
  for (const TReference& r : kQuantileReference) {
    const double t = t_quantile(cache, r.nu, r.x);
    // The correction step works on q - cdf(t), so the quantile is as good
    // as the distribution function allows: a few units in the last place of
    // P(T <= t), divided by the density. That bound dominates only in the
    // far tails (1e-10); elsewhere the error is near 1e-12 relative.
    TDensityCache fresh;
    const double tolerance =
        1e-12 * fabs(r.value) + 8 * 2.22e-16 * t_density_reciprocal(fresh, r.nu, r.value);
    EXPECT_NEAR(t, r.value, tolerance) << "nu=" << r.nu << " q=" << r.x;
  }
}

TEST(TQuantile, InvertsTheDistributionFunction) {
  TDensityCache cache;
  for (int nu = 1; nu <= 40; ++nu) {
    for (double q : {1e-6, 0.01, 0.2, 0.49, 0.51, 0.8, 0.99, 1 - 1e-6}) {
      EXPECT_NEAR(t_cdf(nu, t_quantile(cache, nu, q)), q, 1e-13) << "nu=" << nu << " q=" << q;
    }
  }
}

TEST(TQuantile, EdgeValues) {
  TDensityCache cache;
  struct Case {
    int nu;
    double q;
    double approx;
  };
  const Case cases[] = {{1, 0.975, 12.7},  {2, 0.975, 4.30},   {5, 0.975, 2.57},
                        {4, 0.975, 2.78},  {3, 0.025, -3.18},  {10, 0.9, 1.37},
                        {30, 0.999, 3.39}, {1, 0.0, -1.99e15}, {3, 1.0, 1.82e5},
                        {10, 0.0, -95.5},  {2, -0.5, -5.31e7}};
  for (const Case& c : cases) {
    EXPECT_NEAR(t_quantile(cache, c.nu, c.q), c.approx, 0.005 * fabs(c.approx))
        << "nu=" << c.nu << " q=" << c.q;
  }
  for (int nu : {1, 2, 3, 7, 30}) EXPECT_EQ(t_quantile(cache, nu, 0.5), 0.0) << nu;
  // Not a number counts as outside (0, 1) and gives the positive value.
  EXPECT_EQ(t_quantile(cache, 3, NAN), t_quantile(cache, 3, 1.0));
  EXPECT_EQ(t_quantile(cache, 3, -INFINITY), t_quantile(cache, 3, 0.0));
}

// Wherever the tail probability min(q, 1 - q) is at least 1e-8 the
// quantile is the specified approximation and correction, bit for bit.
TEST(TQuantile, KeepsTheSpecifiedStepsWhereTheyHold) {
  std::vector<double> qs = {ormid::classic::kFarTail, 1 - ormid::classic::kFarTail, 0.5};
  for (double q = 1e-8; q < 0.5; q *= 1.37) {
    qs.push_back(q);
    qs.push_back(1 - q);
  }
  for (int k = 1; k < 1000; ++k) qs.push_back(k / 1000.0 + 1e-4 * k / 1000.0);
  for (double q : {0.0, 1.0, -0.5, 1.5, double(NAN)}) qs.push_back(q);
  TDensityCache cache, plain;
  for (int nu : {1, 2, 3, 4, 5, 6, 7, 9, 12, 30, 31, 100, 1001, 100000}) {
    for (double q : qs) {
      const double expected = ormid_test::specified_t_quantile(plain, nu, q);
      const double got = t_quantile(cache, nu, q);
      if (isnan(expected)) {
        EXPECT_TRUE(isnan(got));
      } else {
        EXPECT_EQ(got, expected) << "nu=" << nu << " q=" << q;
      }
    }
  }
}

// Far in the tails the quantile is solved on the tail probability itself.
// The specified steps gave +inf for (3, 5e-324), where the quantile is
// about -6.07e107, and were wrong in the first digit below 1e-16 (nu = 1:
// -1.63e16 for every q below about 1e-17).
TEST(TQuantile, FarTailsMatchHighPrecisionValues) {
  TDensityCache cache;
  for (const TReference& r : kFarTailQuantileReference) {
    const double t = t_quantile(cache, r.nu, r.x);
    EXPECT_NEAR(t, r.value, 5e-14 * fabs(r.value)) << "nu=" << r.nu << " q=" << r.x;
  }
  // Beyond the range of doubles (nu = 1, q below about 1.8e-309) the
  // largest double stands for the quantile.
  EXPECT_EQ(t_quantile(cache, 1, 5e-324), -DBL_MAX);
  EXPECT_EQ(t_quantile(cache, 1, 1e-310), -DBL_MAX);
  EXPECT_NEAR(t_quantile(cache, 1, 1e-305), -1 / (3.141592653589793 * 1e-305), 1e290);
}

// Monotone across the switch to the tail solution and through the tails,
// for every degree of freedom (large ones included).
TEST(TQuantile, IncreasesThroughTheTails) {
  TDensityCache cache;
  for (int nu : {1, 3, 4, 8, 25, 300, 100000}) {
    double previous = -INFINITY;
    for (double q = 5e-324; q < 1e-6; q *= 3) {
      const double t = t_quantile(cache, nu, q);
      EXPECT_TRUE(isfinite(t)) << nu << " " << q;
      EXPECT_GE(t, previous) << "nu=" << nu << " q=" << q;
      previous = t;
    }
    EXPECT_LT(t_quantile(cache, nu, 0.999 * ormid::classic::kFarTail),
              t_quantile(cache, nu, ormid::classic::kFarTail));
    EXPECT_LT(t_quantile(cache, nu, 1 - ormid::classic::kFarTail),
              t_quantile(cache, nu, 1 - 0.999 * ormid::classic::kFarTail));
  }
}

TEST(ClassicNormalQuantile, SaturatesAtEightAndAHalf) {
  EXPECT_NEAR(classic_normal_quantile(0.975), 1.959963984540054, 1e-15);
  EXPECT_EQ(classic_normal_quantile(0.5), 0.0);
  EXPECT_EQ(classic_normal_quantile(0.0), -8.5);
  EXPECT_EQ(classic_normal_quantile(-0.2), -8.5);
  EXPECT_EQ(classic_normal_quantile(1.0), 8.5);
  EXPECT_EQ(classic_normal_quantile(1.3), 8.5);
  EXPECT_EQ(classic_normal_quantile(NAN), 8.5);
  EXPECT_NEAR(classic_normal_quantile(1e-300), -37.0, 0.05);
}

TEST(TFunctions, DegreesOfFreedomBelowOneHaveNoValue) {
  TDensityCache cache;
  for (int nu : {0, -1, -2, -2147483647 - 1}) {
    EXPECT_TRUE(isnan(t_cdf(nu, 0.3))) << nu;
    EXPECT_TRUE(isnan(t_quantile(cache, nu, 0.3))) << nu;
    EXPECT_TRUE(isnan(t_density_reciprocal(cache, nu, 0.3))) << nu;
  }
  // The cache is not disturbed by a refused call.
  TDensityCache fresh;
  EXPECT_EQ(t_density_reciprocal(cache, 4, 0.5), t_density_reciprocal(fresh, 4, 0.5));
}

}  // namespace
