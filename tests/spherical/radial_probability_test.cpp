// Radial distribution function and line probabilities of the
// spherical-radial method, against the regularised incomplete beta function
// evaluated independently.
#include <gtest/gtest.h>

#include <cmath>

#include "mvt/classic/t_functions.h"
#include "mvt/spherical/radial_probability.h"
#include "spherical_reference.h"

namespace {

using ormid::spherical::line_probability;
using ormid::spherical::radial_cdf;
using ormid::spherical::RadialCache;
using spherical_test::radial_reference;

struct RadialCase {
  int m, nu;
  double t;
};

TEST(RadialCdf, EqualsTheIncompleteBetaFunction) {
  const RadialCase cases[] = {
      {1, 1, 0.5},   {1, 4, 2.0},   {1, 7, 30.0},  {2, 1, 0.3},   {2, 1, 20.0},  {2, 6, 1.7},
      {3, 1, 1.0},   {3, 2, 2.5},   {3, 5, 1.5},   {3, 30, 4.0},  {4, 3, 2.0},   {4, 1, 100.0},
      {5, 8, 0.2},   {6, 2, 3.0},   {7, 3, 9.0},   {8, 10, 2.9},  {11, 1, 5.0},  {12, 15, 3.5},
      {20, 4, 4.5},  {25, 7, 6.0},  {30, 1, 40.0}, {33, 2, 5.5},  {40, 25, 6.5}, {50, 1, 70.0},
      {50, 9, 7.0},  {49, 12, 8.0}, {3, 1, 1e6},   {4, 2, 1e7},   {2, 3, 1e-3},  {9, 5, 1e-2},
  };
  RadialCache cache;
  for (const RadialCase& c : cases) {
    const double want = radial_reference(c.m, c.nu, c.t);
    EXPECT_NEAR(radial_cdf(cache, c.m, c.nu, c.t), want, 2e-13 + 1e-11 * want)
        << "m " << c.m << " nu " << c.nu << " t " << c.t;
  }
}

TEST(RadialCdf, KnownValues) {
  RadialCache cache;
  EXPECT_NEAR(radial_cdf(cache, 2, 1, 20), 1 - 1 / std::sqrt(401.0), 1e-15);
  EXPECT_NEAR(radial_cdf(cache, 3, 5, 1.5), 0.433, 5e-4);
  EXPECT_NEAR(radial_cdf(cache, 4, 3, 2), 0.479, 5e-4);
  for (int nu : {1, 2, 3, 8}) {
    for (double t : {0.1, 1.0, 3.0}) {
      EXPECT_EQ(radial_cdf(cache, 1, nu, t), 2 * ormid::classic::t_cdf(nu, t) - 1);
      EXPECT_EQ(radial_cdf(cache, 0, nu, t), 2 * ormid::classic::t_cdf(nu, t) - 1);
    }
  }
}

TEST(RadialCdf, NonPositiveRadiusGivesZero) {
  RadialCache cache;
  for (int m : {1, 2, 3, 4, 50}) {
    EXPECT_EQ(radial_cdf(cache, m, 3, 0.0), 0.0);
    EXPECT_EQ(radial_cdf(cache, m, 3, -0.0), 0.0);
    EXPECT_EQ(radial_cdf(cache, m, 3, -2.5), 0.0);
    EXPECT_EQ(radial_cdf(cache, m, 3, -INFINITY), 0.0);
    EXPECT_EQ(radial_cdf(cache, m, 3, NAN), 0.0);
  }
}

TEST(RadialCdf, WholeMassAtInfinityAndAProbabilityForEveryFiniteRadius) {
  // The square of the radius overflows beyond about 1.34e154.
  RadialCache cache;
  for (int m : {1, 2, 3, 4, 7, 50}) {
    for (int nu : {1, 2, 3, 4, 11, 100}) {
      EXPECT_EQ(radial_cdf(cache, m, nu, INFINITY), 1.0) << m << " " << nu;
      EXPECT_EQ(radial_cdf(cache, m, nu, 1e200), 1.0) << m << " " << nu;
      EXPECT_EQ(radial_cdf(cache, m, nu, 1.7976931348623157e308), 1.0) << m << " " << nu;
      for (double t : {1e10, 1e100, 1e150, 1.3e154}) {
        const double p = radial_cdf(cache, m, nu, t);
        EXPECT_GE(p, 1 - 1e-9) << m << " " << nu << " " << t;
        EXPECT_LE(p, 1.0) << m << " " << nu << " " << t;
      }
    }
  }
}

TEST(RadialCdf, DegreesOfFreedomBelowOneGiveNotANumber) {
  RadialCache cache;
  for (int nu : {0, -1, -2147483647 - 1}) {
    for (int m : {1, 2, 3, 4}) {
      for (double t : {1.5, 0.0, -1.0, static_cast<double>(INFINITY)}) {
        EXPECT_TRUE(std::isnan(radial_cdf(cache, m, nu, t))) << m << " " << nu << " " << t;
      }
    }
  }
}

TEST(RadialCdf, CachedConstantFollowsTheDegreesOfFreedom) {
  // Odd dimensions use the constant cached for the latest nu; alternating
  // nu gives what a fresh cache gives.
  RadialCache shared;
  for (int round = 0; round < 2; ++round) {
    for (int nu : {3, 4, 1, 7, 2, 3}) {
      RadialCache fresh;
      EXPECT_EQ(radial_cdf(shared, 5, nu, 1.9), radial_cdf(fresh, 5, nu, 1.9)) << nu;
    }
  }
}

TEST(RadialCdf, DegreesOfFreedomAtTheTopOfTheRange) {
  // nu + i - 2 passes the 32-bit range here. The power of a ratio within
  // 2e-9 of 1 to the 2.1e9th loses about seven digits, as the formula must.
  RadialCache cache;
  for (int m : {4, 6, 8}) {
    EXPECT_NEAR(radial_cdf(cache, m, 2147483646, 2.0), radial_reference(m, 2147483646, 2.0), 1e-6)
        << m;
  }
}

// Line probabilities: twice the radial probability of the segment of the
// line through the origin along the direction that lies in the region.
class LineProbability : public ::testing::Test {
 protected:
  RadialCache cache;
  double radial(int m, int nu, double t) { return radial_reference(m, nu, t); }
};

TEST_F(LineProbability, SideThatNoLimitBoundsCarriesItsWholeMass) {
  // Lower limits below the origin and a positive direction: r is bounded
  // below only, so the upper side carries its whole mass.
  const double a[3] = {-1, -2, -3};
  const double b[3] = {0, 0, 0};
  const int lower_only[3] = {1, 1, 1};
  const double positive[3] = {0.6, 0.64, 0.48};
  // r * y_i >= a_i for every i: r >= max(a_i / y_i), and r unbounded above.
  const double rmin = std::fmax(std::fmax(-1 / 0.6, -2 / 0.64), -3 / 0.48);
  EXPECT_NEAR(line_probability(cache, 3, 2, a, b, lower_only, positive),
              1 + radial(3, 2, -rmin), 1e-13);
  // A negative component turns its lower limit into a bound above.
  const double mixed[3] = {0.6, -0.64, 0.48};
  const double rmax = -2 / -0.64;
  const double rmin2 = std::fmax(-1 / 0.6, -3 / 0.48);
  EXPECT_NEAR(line_probability(cache, 3, 2, a, b, lower_only, mixed),
              radial(3, 2, -rmin2) + radial(3, 2, rmax), 1e-13);
}

TEST_F(LineProbability, WideLimitsKeepAlmostAllTheMass) {
  // Limits far outside any radius 10m: the segment reaches out to 1e10/|y|.
  const double a[2] = {-1e10, -1e10};
  const double b[2] = {1e10, 1e10};
  const int both[2] = {2, 2};
  const double y[2] = {0.8, -0.6};
  const double p = line_probability(cache, 2, 1, a, b, both, y);
  EXPECT_NEAR(p, 2 * radial(2, 1, 1e10 / 0.8), 1e-15);
  EXPECT_GT(p, 2 - 1e-9);
}

TEST_F(LineProbability, SegmentOnOneSideOfTheOrigin) {
  // 1 <= r y_1 <= 2 and r y_2 <= 5 with y = (0.8, 0.6): r in [1.25, 2.5].
  const double a[2] = {1, 0};
  const double b[2] = {2, 5};
  const int codes[2] = {2, 0};
  const double y[2] = {0.8, 0.6};
  EXPECT_NEAR(line_probability(cache, 2, 4, a, b, codes, y), radial(2, 4, 2.5) - radial(2, 4, 1.25),
              1e-14);
  // The opposite direction: r in [-2.5, -1.25].
  const double y_opposite[2] = {-0.8, -0.6};
  EXPECT_NEAR(line_probability(cache, 2, 4, a, b, codes, y_opposite),
              radial(2, 4, 2.5) - radial(2, 4, 1.25), 1e-14);
}

TEST_F(LineProbability, EmptySegmentGivesZero) {
  // r y_1 >= 1 needs r >= 1.25, r y_2 <= -1 needs r <= -1/0.6.
  const double a[2] = {1, 0};
  const double b[2] = {0, -1};
  const int codes[2] = {1, 0};
  const double y[2] = {0.8, 0.6};
  EXPECT_EQ(line_probability(cache, 2, 3, a, b, codes, y), 0.0);
}

}  // namespace
