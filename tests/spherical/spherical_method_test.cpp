// The spherical-radial method: range checks, trivial problems, the batch
// figures, the budget and tolerance rules, and accuracy against independent
// values (closed forms and semi-analytic product-form probabilities).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mvt/classic/t_functions.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/spherical_method.h"
#include "spherical_reference.h"

namespace {

using ormid::spherical::SphericalMethodState;

struct Result {
  double errest = -7, value = -7;
  int status = -7;
};

// One method instance with its own generator, as a library holds them.
class SphericalMethod : public ::testing::Test {
 protected:
  Result solve(int n, int nu, const std::vector<double>& lower, const std::vector<double>& upper,
               const std::vector<int>& infi, const std::vector<double>& corr, int maxevl,
               double epsabs, double epsrel) {
    Result r;
    ormid::spherical::spherical_probability(*state_, uniform_, n, nu, lower.data(), upper.data(),
                                            infi.data(), corr.data(), maxevl, epsabs, epsrel,
                                            &r.errest, &r.value, &r.status);
    return r;
  }
  // Equicorrelated problem of dimension n.
  Result solve_equicorrelated(int n, int nu, double rho, const std::vector<double>& lower,
                              const std::vector<double>& upper, const std::vector<int>& infi,
                              int maxevl, double epsabs) {
    return solve(n, nu, lower, upper, infi, std::vector<double>(n * (n - 1) / 2 + 1, rho), maxevl,
                 epsabs, 0);
  }
  const SphericalMethodState& state() const { return *state_; }

  ormid::CombinedMrgState uniform_ = ormid::kClassicUniformStart;

 private:
  std::unique_ptr<SphericalMethodState> state_ = std::make_unique<SphericalMethodState>();
};

TEST_F(SphericalMethod, DimensionOrDegreesOfFreedomOutOfRange) {
  const std::vector<double> lim(60, 0.5);
  const std::vector<int> codes(60, 0);
  const std::vector<double> corr(60 * 59 / 2, 0.1);
  struct Case {
    int n, nu;
  };
  for (Case c : {Case{51, 3}, Case{0, 3}, Case{-4, 3}, Case{3, 0}, Case{3, -1}, Case{51, 0}}) {
    const ormid::CombinedMrgState before = uniform_;
    const Result r = solve(c.n, c.nu, lim, lim, codes, corr, 10000, 1e-3, 0);
    EXPECT_EQ(r.status, 2) << c.n << " " << c.nu;
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.errest, 1.0);
    EXPECT_EQ(uniform_.x12, before.x12);  // nothing drawn
  }
  const Result r50 = solve(50, 1, lim, lim, codes, corr, 1, 1, 0);
  EXPECT_NE(r50.status, 2);
}

TEST_F(SphericalMethod, ProblemsWithoutIntegration) {
  const Result none = solve(3, 4, {0, 0, 0}, {1, 1, 1}, {-1, -1, -3}, {0.2, 0.3, 0.4}, 1000, 0, 0);
  EXPECT_EQ(none.value, 1.0);
  EXPECT_EQ(none.errest, 0.0);
  EXPECT_EQ(none.status, 0);

  // One variable left (moved to the front): its t interval probability.
  const Result one = solve(3, 4, {0, -0.5, 0}, {0, 1.5, 0}, {-1, 2, -1}, {0.2, 0.3, 0.4}, 1000, 0, 0);
  EXPECT_EQ(one.value, ormid::classic::t_cdf(4, 1.5) - ormid::classic::t_cdf(4, -0.5));
  EXPECT_EQ(one.errest, 2.000000033724767e-16);
  EXPECT_EQ(one.status, 0);
}

TEST_F(SphericalMethod, DoublyInfiniteVariablesAreDroppedWithTheirCorrelations) {
  // Correlations lambda_i lambda_j; variables 1 and 3 are unrestricted, so
  // P = P(X2 <= 0, X4 <= 0) = 1/4 + asin(lambda_2 lambda_4)/(2 pi).
  const double l[4] = {0.9, 0.3, 0.5, 0.8};
  const std::vector<double> corr = {l[1] * l[0], l[2] * l[0], l[2] * l[1],
                                    l[3] * l[0], l[3] * l[1], l[3] * l[2]};
  const Result r = solve(4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1, 0, -1, 0}, corr, 1000000, 1e-3, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.value, 0.25 + std::asin(l[1] * l[3]) / (2 * 3.141592653589793), r.errest);
}

TEST_F(SphericalMethod, FirstBatchFigures) {
  // maxevl 1 stops after the first batch of 25 integrand values.
  solve(2, 3, {-1, -1}, {1, 2}, {2, 2}, {0.3}, 1, 0, 0);
  EXPECT_EQ(state().setup.infis, 0);
  EXPECT_EQ(state().setup.ns, 4);
  EXPECT_EQ(state().mpt, 25);
  EXPECT_EQ(state().ivls, 100);

  std::vector<int> codes = {0, -1, 2, 1, 0, 2, -1, 1, 2, 0};
  std::vector<double> lower(10, -1.0), upper(10, 1.5);
  const Result r = solve(10, 5, lower, upper, codes, std::vector<double>(45, 0.2), 1, 0, 0);
  EXPECT_EQ(state().setup.infis, 2);
  EXPECT_EQ(state().setup.ns, 112);
  EXPECT_EQ(state().mpt, 25);
  EXPECT_EQ(state().ivls, 2800);
  EXPECT_EQ(r.status, 1);  // budget spent, tolerance 0 missed
}

TEST_F(SphericalMethod, ZeroToleranceSpendsTheBudgetInLargestBatches) {
  // n = 2: ns = 4, ivls 100 after the first batch; the second batch takes
  // (1010 - 100) / 4 = 227 values (ivls 1008), the last one the minimum 10.
  const Result r = solve(2, 3, {-1, -1}, {1, 2}, {2, 2}, {0.3}, 1010, 0, 0);
  EXPECT_EQ(state().mpt, 10);
  EXPECT_EQ(state().ivls, 1048);
  EXPECT_EQ(r.status, 1);
  EXPECT_GT(r.errest, 0.0);

  // Budget met exactly by the second batch: no third one.
  solve(2, 3, {-1, -1}, {1, 2}, {2, 2}, {0.3}, 1000, 0, 0);
  EXPECT_EQ(state().mpt, 225);
  EXPECT_EQ(state().ivls, 1000);
}

TEST_F(SphericalMethod, ErrorRatioBeyondTheIntegerRangeIsCappedByTheBudget) {
  // With the tolerance 1e-300 the batch size from the error ratio is far
  // beyond the 32-bit range; the remaining budget (130 - 100) / 4 = 7 caps
  // it, and the minimum batch of 10 applies.
  const Result r = solve(2, 1, {0, 0}, {0, 0}, {0, 0}, {0.5}, 130, 1e-300, 0);
  EXPECT_EQ(state().mpt, 10);
  EXPECT_EQ(state().ivls, 140);
  EXPECT_EQ(r.status, 1);
}

TEST_F(SphericalMethod, OrthantOfTwoVariablesWithOneDegreeOfFreedom) {
  // P(X1 <= 0, X2 <= 0) = 1/4 + asin(0.5)/(2 pi) = 1/3 for every nu. The
  // directions that no limit bounds on one side need the radial mass beyond
  // any finite radius, which is large for nu = 1.
  const Result r = solve(2, 1, {0, 0}, {0, 0}, {0, 0}, {0.5}, 1000000, 1e-3, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_LE(r.errest, 1e-3);
  EXPECT_NEAR(r.value, 1.0 / 3.0, r.errest);  // far from 0.317
}

TEST_F(SphericalMethod, WideLimitsGiveTheWholeProbability) {
  // P(|X_i| <= 1e10) = 1 - about 1.3e-10 for nu = 1.
  const Result r = solve(2, 1, {-1e10, -1e10}, {1e10, 1e10}, {2, 2}, {0.5}, 100000, 1e-6, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.value, 1.0, 1e-9);
  EXPECT_LE(r.errest, 1e-9);
  const Result r5 = solve(5, 1, std::vector<double>(5, -1e10), std::vector<double>(5, 1e10),
                          std::vector<int>(5, 2), std::vector<double>(10, 0.3), 100000, 1e-6, 0);
  EXPECT_NEAR(r5.value, 1.0, 1e-9);
}

TEST_F(SphericalMethod, SingularCorrelationKeepsItsZeroDiagonal) {
  // Correlation 1: X1 = X2, so P(X1 <= 0, X2 <= 0) = 1/2 in every direction.
  // Equal samples only bound the error (by about 6/N for N values), so the
  // tolerance 1e-6 is out of reach of this budget.
  const Result r = solve(2, 3, {0, 0}, {0, 0}, {0, 0}, {1.0}, 10000, 1e-6, 0);
  EXPECT_NEAR(r.value, 0.5, 1e-12);
  EXPECT_EQ(r.status, 1);
  EXPECT_GT(r.errest, 0.0);
  EXPECT_LT(r.errest, 6.0 / 2000);
}

TEST_F(SphericalMethod, EqualSamplesAreNotAnExactAnswer) {
  // 14 uncorrelated variables: P(all X_i <= 0) = 2^-14. Nearly every
  // direction of the rule leaves the orthant at once, so the first batches
  // are all 0; they gave 0 with error 0 and status 0.
  const std::vector<double> zero(14, 0);
  const Result r = solve(14, 3, zero, zero, std::vector<int>(14, 0),
                         std::vector<double>(91, 0.0), 1000000, 1e-7, 0);
  EXPECT_GT(r.errest, 0.0);
  if (r.status == 0) {
    EXPECT_NEAR(r.value, ldexp(1.0, -14), r.errest);
  }
  // Three variables of correlation -0.49 (orthant about 0.00275): the first
  // batch of 25 values alone.
  const double truth = 0.125 + 3 * std::asin(-0.49) / (4 * 3.141592653589793);
  for (int k = 0; k < 20; ++k) {
    const Result b = solve_equicorrelated(3, 3, -0.49, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, 1e-7);
    EXPECT_GT(b.errest, 0.0) << k;
    EXPECT_GE(b.errest, std::fabs(b.value - truth) / 3) << k;
  }
}

TEST_F(SphericalMethod, OrthantProbabilitiesOfEquicorrelatedVariables) {
  // Correlation 1/2: P(all X_i <= 0) = 1/(n + 1), for every nu.
  for (int n : {3, 6, 12}) {
    for (int nu : {1, 4}) {
      const Result r = solve_equicorrelated(n, nu, 0.5, std::vector<double>(n, 0),
                                            std::vector<double>(n, 0), std::vector<int>(n, 0),
                                            2000000, 5e-4);
      EXPECT_EQ(r.status, 0) << n << " " << nu;
      EXPECT_NEAR(r.value, 1.0 / (n + 1), r.errest + 1e-5) << n << " " << nu;
    }
  }
}

TEST_F(SphericalMethod, ErrorEstimateIsHonestOverRepeatedCalls) {
  // Repeated calls give different estimates; three standard errors cover the
  // true value in nearly every call.
  const double truth = 0.25;  // n = 3, correlation 1/2, orthant
  int outside = 0;
  double first = 0;
  const int calls = 40;
  for (int k = 0; k < calls; ++k) {
    const Result r = solve_equicorrelated(3, 2, 0.5, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 100000, 2e-3);
    if (k == 0) first = r.value;
    if (k == 1) {
      EXPECT_NE(r.value, first);
    }
    outside += std::fabs(r.value - truth) > r.errest;
  }
  EXPECT_LE(outside, 3);
}

struct ProductCase {
  int n, nu;
  double spread;  // limits and lambdas vary with the index
};

TEST_F(SphericalMethod, AgreesWithSemiAnalyticProductFormProbabilities) {
  for (ProductCase c : {ProductCase{2, 3, 0.2}, ProductCase{3, 1, 0.5}, ProductCase{5, 6, 0.3},
                        ProductCase{10, 2, 0.4}, ProductCase{20, 8, 0.25}, ProductCase{30, 5, 0.3},
                        ProductCase{50, 12, 0.2}}) {
    std::vector<double> lambda(c.n), lower(c.n), upper(c.n), corr;
    std::vector<int> codes(c.n);
    for (int i = 0; i < c.n; ++i) {
      lambda[i] = 0.3 + 0.6 * std::fmod(0.37 * (i + 1), 1.0);
      const int code = i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 1;
      codes[i] = code;
      const double width = 1.5 + c.spread * i;
      lower[i] = code == 0 ? -INFINITY : -width;
      upper[i] = code == 1 ? INFINITY : width + 0.5;
      for (int j = 0; j < i; ++j) corr.push_back(lambda[i] * lambda[j]);
    }
    const double want = spherical_test::product_form_probability(c.nu, lambda, lower, upper);
    std::vector<double> lo(lower), hi(upper);
    for (int i = 0; i < c.n; ++i) {
      if (std::isinf(lo[i])) lo[i] = 99;  // never read
      if (std::isinf(hi[i])) hi[i] = -99;
    }
    const Result r = solve(c.n, c.nu, lo, hi, codes, corr, 5000000, 1e-3, 0);
    EXPECT_EQ(r.status, 0) << c.n;
    EXPECT_LE(r.errest, 1e-3) << c.n;
    EXPECT_NEAR(r.value, want, r.errest + 1e-5) << "n " << c.n << " nu " << c.nu;
  }
}

}  // namespace
