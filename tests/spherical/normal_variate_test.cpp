// Normal variates of the random reflections: the sample moments, the
// distribution function and the tail frequencies over many draws match the
// standard normal distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/normal_variate.h"
#include "spherical_reference.h"

namespace {

using ormid::spherical::normal_variate;
using spherical_test::normal_cdf;

constexpr int kDraws = 2000000;

class NormalVariateSample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sample_ = new double[kDraws];
    ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
    for (int i = 0; i < kDraws; ++i) sample_[i] = normal_variate(uniform);
  }
  static void TearDownTestSuite() { delete[] sample_; }

  // Number of draws with value <= z.
  static int count_at_most(double z) {
    int c = 0;
    for (int i = 0; i < kDraws; ++i) c += sample_[i] <= z;
    return c;
  }
  static double* sample_;
};
double* NormalVariateSample::sample_ = nullptr;

TEST_F(NormalVariateSample, MomentsAreThoseOfTheStandardNormal) {
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double z = sample_[i];
    s1 += z;
    s2 += z * z;
    s3 += z * z * z;
    s4 += z * z * z * z;
  }
  const double n = kDraws;
  // Five standard errors: sd(mean) = 1, sd(z^2) = sqrt(2), sd(z^3) = sqrt(15),
  // sd(z^4) = sqrt(96).
  EXPECT_NEAR(s1 / n, 0.0, 5 / std::sqrt(n));
  EXPECT_NEAR(s2 / n, 1.0, 5 * std::sqrt(2 / n));
  EXPECT_NEAR(s3 / n, 0.0, 5 * std::sqrt(15 / n));
  EXPECT_NEAR(s4 / n, 3.0, 5 * std::sqrt(96 / n));
}

TEST_F(NormalVariateSample, BinFrequenciesFollowTheNormalDistribution) {
  // Chi-square over 40 equal-width bins on [-4, 4] plus the two tails, with
  // the strip boundaries of the generator falling inside bins.
  const int bins = 40;
  long counts[bins + 2] = {};
  for (int i = 0; i < kDraws; ++i) {
    const double z = sample_[i];
    int k = bins + 1;
    if (z < -4) {
      k = 0;
    } else if (z < 4) {
      k = std::min(bins, 1 + static_cast<int>((z + 4) / 0.2));
    }
    ++counts[k];
  }
  double chi2 = 0;
  for (int k = 0; k < bins + 2; ++k) {
    const double lo = k == 0 ? -INFINITY : -4 + 0.2 * (k - 1);
    const double hi = k == bins + 1 ? INFINITY : -4 + 0.2 * k;
    const double expected = kDraws * (normal_cdf(hi) - normal_cdf(lo));
    chi2 += (counts[k] - expected) * (counts[k] - expected) / expected;
  }
  // 41 degrees of freedom: the 0.999 quantile is about 74.7.
  EXPECT_LT(chi2, 74.7);
}

TEST_F(NormalVariateSample, TailFrequenciesMatchTheNormalTails) {
  // The tail method starts at 2.7769943; beyond it and far out, both signs.
  for (double z : {2.0, 2.7769943, 3.0, 3.5, 4.0, 4.5}) {
    const double p = normal_cdf(-z);
    const double expected = kDraws * p;
    const double sd = std::sqrt(expected);
    const int upper = kDraws - count_at_most(z);
    const int lower = count_at_most(-z);
    EXPECT_NEAR(upper, expected, 4.5 * sd + 1) << "upper tail beyond " << z;
    EXPECT_NEAR(lower, expected, 4.5 * sd + 1) << "lower tail beyond " << -z;
  }
  double largest = 0;
  for (int i = 0; i < kDraws; ++i) largest = std::fmax(largest, std::fabs(sample_[i]));
  EXPECT_GT(largest, 4.5);  // about 14 draws lie beyond 4.5
  EXPECT_LT(largest, 7.0);
}

TEST(NormalVariate, FirstDrawOfTheLoadTimeStateComesFromItsStrip) {
  // The load-time uniforms 0.651175 and 0.46065 pick strip 59 (128 * 0.46065
  // truncates to 58) and land inside its rectangle: r = (2 u1 - 1) V(59),
  // after exactly two uniforms.
  ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
  ormid::CombinedMrgState copy = uniform;
  const double u1 = ormid::next_uniform(copy);
  ormid::next_uniform(copy);
  EXPECT_EQ(normal_variate(uniform), (u1 + u1 - 1) * 2.5834658);
  EXPECT_EQ(ormid::next_uniform(uniform), ormid::next_uniform(copy));
}

}  // namespace
