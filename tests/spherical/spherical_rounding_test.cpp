// The spherical method under rounding: the random reflections that
// accumulate in the factor stay orthogonal where their defining difference
// cancels, and a batch whose values differ only by rounding is not taken
// for an exact answer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "mvt/rng/combined_mrg.h"
#include "mvt/rng/skip_ahead.h"
#include "mvt/spherical/crude_batch.h"
#include "mvt/spherical/normal_variate.h"
#include "mvt/spherical/spherical_integrand.h"
#include "mvt/spherical/spherical_method.h"

namespace {

using namespace ormid::spherical;

constexpr double kPi = 3.141592653589793;

// P(X1 <= 0, X2 <= 0, X3 <= 0) for equal correlations rho, every nu.
double trivariate_orthant(double rho) { return 0.125 + 3 * std::asin(rho) / (4 * kPi); }

// Largest entry of |u u^T - I| over the leading m x m block.
double orthogonality_defect(const SphericalIntegrand& s, int m) {
  double worst = 0;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      double dot = 0;
      for (int k = 0; k < m; ++k) dot += s.u[i][k] * s.u[j][k];
      worst = std::fmax(worst, std::fabs(dot - (i == j ? 1.0 : 0.0)));
    }
  }
  return worst;
}

TEST(ReflectionCancels, OnlyWhereTheFirstEntryCarriesNearlyAllOfTheNorm) {
  struct Case {
    double yk, norm;
    bool cancels;
  };
  const Case cases[] = {
      {1.0, 1.0, true},                  // the difference is 0: the scale was infinite
      {1.0, 1.0 + 1e-12, true},          // 4 digits left
      {1.0, 1.0 + 0.9e-10, true},
      {1.0, 1.0 + 1.1e-10, false},       // 6 digits: the usual reflection
      {0.6, 1.0, false},
      {1e-300, 1.0, false},
      {-1.0, 1.0, false},                // y_k < 0 adds magnitudes
      {-1.0, 1.0 + 1e-12, false},
      {0.0, 1.0, false},
      {NAN, 1.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reflection_cancels(c.yk, -c.norm), c.cancels) << c.yk << " " << c.norm;
  }
}

TEST(AccumulatedRotation, StaysOrthogonalThroughAReflectionThatCancels) {
  // From the load-time state, integrand value 394883 of three variables draws
  // a first reflection from y = (0.5956, 3.2e-7): y_k - |y| keeps 3 digits,
  // and the usual reflection missed orthogonality by 2.4e-3.
  auto s = std::make_unique<SphericalIntegrand>();
  const double zero[3] = {0, 0, 0};
  const int codes[3] = {0, 0, 0};
  const double corr[3] = {0, 0, 0};  // identity: u starts as I
  setup_integrand(*s, 3, 7, corr, zero, zero, codes);
  ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
  for (long i = 0; i < 394882L * 5; ++i) normal_variate(uniform);  // 5 normals per value
  RadialCache radial;
  evaluate_integrand(*s, uniform, radial, 3);
  EXPECT_LT(orthogonality_defect(*s, 3), 1e-14);
  // A long run: the reflections kept as they are miss by at most about 1e-6
  // each, and few come near that.
  for (int i = 0; i < 200000; ++i) evaluate_integrand(*s, uniform, radial, 3);
  EXPECT_LT(orthogonality_defect(*s, 3), 1e-5);
}

TEST(AccumulatedRotation, LongRunStaysOnTheOrthant) {
  // The stream of seed 7 of the reentrant library (the load-time state
  // advanced by 7 * 2^112): one reflection near value 72246 of the call lost
  // orthogonality by 0.56, and the estimate drifted to 0.239 with error
  // 5e-4 where the probability is 0.18532.
  ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
  ormid::advance(uniform, ormid::repeat_jump(ormid::power_of_two_jump(112), 7));
  auto state = std::make_unique<SphericalMethodState>();
  const double zero[3] = {0, 0, 0};
  const int codes[3] = {0, 0, 0};
  const double corr[3] = {0.25, 0.25, 0.25};
  double errest = 0, value = 0;
  int status = -1;
  spherical_probability(*state, uniform, 3, 7, zero, zero, codes, corr, 2000000, 0, 0, &errest,
                        &value, &status);
  EXPECT_EQ(status, 1);
  EXPECT_LT(errest, 1e-3);
  EXPECT_NEAR(value, trivariate_orthant(0.25), errest);
}

TEST(AgreeToRounding, SpreadsOfAFewUnitsInTheLastPlace) {
  const double sixth = 1.0 / 6;
  EXPECT_TRUE(agree_to_rounding(sixth, sixth, 3));
  EXPECT_TRUE(agree_to_rounding(0.16666666666666666, 0.16666666666666669, 3));
  EXPECT_TRUE(agree_to_rounding(0, 0, 3));
  EXPECT_TRUE(agree_to_rounding(0.5, 0.5 + 4 * DBL_EPSILON, 3));  // 12 terms allow 6 ulps of 1
  EXPECT_FALSE(agree_to_rounding(0.5, 0.5 + 1e-13, 3));
  EXPECT_TRUE(agree_to_rounding(0.5, 0.5 + 1e-13, 50));           // 4900 terms
  EXPECT_FALSE(agree_to_rounding(sixth, 0.25, 3));
  EXPECT_FALSE(agree_to_rounding(0, 1e-300, 3));                  // a real spread, however small
}

TEST(EqualSamplesToRounding, ConsecutiveCallsStayWithinTheirErrorOfTheOrthant) {
  // A batch of 10 values of this orthant all equal to 4/24 happens about
  // once in 200 calls; their spread of 3e-17 gave a variance of 1e-34 that
  // outweighed every earlier batch: the call returned 1/6 with error 2e-17
  // and status 0 (calls 437 and 800 of this run from the load-time state).
  auto state = std::make_unique<SphericalMethodState>();
  ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
  const double zero[3] = {0, 0, 0};
  const int codes[3] = {0, 0, 0};
  const double corr[3] = {0.25, 0.25, 0.25};
  const double truth = trivariate_orthant(0.25);
  for (int call = 0; call < 1000; ++call) {
    double errest = 0, value = 0;
    int status = -1;
    spherical_probability(*state, uniform, 3, 7, zero, zero, codes, corr, 2000, 1e-3, 0, &errest,
                          &value, &status);
    ASSERT_GT(errest, 1e-3) << call;  // 166 values cannot meet 1e-3
    EXPECT_EQ(status, 1) << call;
    EXPECT_LE(std::fabs(value - truth), 2 * errest) << call;
  }
}

}  // namespace
