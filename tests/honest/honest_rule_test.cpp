// The honest stopping rule: its statistics, and a small run of the
// coverage battery (independent one-factor references) for every
// randomized method, which fails on a miss rate far above the stated one.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <string>

#include "battery.h"
#include "mvt/honest/honest_driver.h"
#include "mvt/honest/replicate_tally.h"
#include "mvt/honest/stopping_rule.h"

namespace {

using namespace ormid;
using namespace ormid::honesty;

TEST(ReplicateTally, MergedBatchesGiveTheMeanAndSpreadOfAllSamples) {
  std::mt19937_64 g(5);
  std::normal_distribution<double> z(3, 2);
  std::vector<double> all;
  honest::ReplicateTally merged;
  for (int b = 0; b < 4; ++b) {
    honest::ReplicateTally batch;
    for (int i = 0; i < 10 + 7 * b; ++i) {
      all.push_back(z(g));
      batch.add(all.back());
    }
    if (b % 2) {
      merged.merge(batch);
    } else {
      merged.add_batch(batch.count, batch.mean, batch.sample_variance() / batch.count);
    }
  }
  double mean = 0;
  for (double v : all) mean += v;
  mean /= all.size();
  double ss = 0;
  for (double v : all) ss += (v - mean) * (v - mean);
  EXPECT_EQ(merged.count, static_cast<int64_t>(all.size()));
  EXPECT_NEAR(merged.mean, mean, 1e-13);
  EXPECT_NEAR(merged.sample_variance(), ss / (all.size() - 1), 1e-12);
}

TEST(StoppingRule, StudentQuantilesForTheReplicateCount) {
  // Two-sided 99.9 % points of Student t (tables): 7, 15 and 1000 dof.
  EXPECT_NEAR(honest::t_quantile_two_sided(0.001, 7), 5.4079, 1e-3);
  EXPECT_NEAR(honest::t_quantile_two_sided(0.001, 15), 4.0728, 1e-3);
  EXPECT_NEAR(honest::t_quantile_two_sided(0.001, 1000), 3.3003, 1e-3);
  // Beyond 1000 dof the quantile of 1000 stands, never below the normal one.
  EXPECT_EQ(honest::t_quantile_two_sided(0.001, 1 << 30), honest::t_quantile_two_sided(0.001, 1000));
  // One sample alone: the quantile of 1 dof, not a division by 0.
  EXPECT_NEAR(honest::t_quantile_two_sided(0.001, 0), 636.62, 0.1);
}

// A sampler of independent normal replicates with a known mean, to see the
// rule's coverage without any integrand: the replicate spread shrinks with
// the stage as a lattice rule's does.
struct GaussianSampler {
  std::mt19937_64 g;
  double truth;
  double spread;
  CancelFlag* cancel = nullptr;
  int stages() const { return 10; }
  int64_t cost(int stage) const { return 100LL << stage; }
  int64_t first_pass(int) const { return 8; }
  int64_t confirming_pass(int) const { return 4; }
  int trusted_stage() const { return 0; }
  double range() const { return 1; }
  void run(int stage, int64_t count, honest::ReplicateTally& pass) {
    std::normal_distribution<double> z(truth, spread / (1 << stage));
    for (int64_t i = 0; i < count; ++i) pass.add(z(g));
  }
  double floor_variance(double, int64_t) const { return 0; }
};

// The rule over 4000 seeds of a sampler whose replicates have a known mean:
// status 0 nearly always, within the tolerance, its error covering at the
// stated rate and never short by half.
template <class Sampler>
void expect_stated_coverage(double truth, double spread, double tolerance) {
  int met = 0, within = 0, beyond_twice = 0;
  for (int seed = 0; seed < 4000; ++seed) {
    Sampler f{std::mt19937_64(seed), truth, spread};
    const honest::HonestAnswer a = honest::integrate_honestly(f, 1 << 30, tolerance, 0);
    if (a.status != 0) continue;
    ++met;
    EXPECT_LE(a.error, tolerance);
    within += fabs(a.value - truth) <= a.error;
    beyond_twice += fabs(a.value - truth) > 2 * a.error;
  }
  EXPECT_GT(met, 3900);
  EXPECT_GE(within, 0.995 * met);
  EXPECT_EQ(beyond_twice, 0);
}

TEST(StoppingRule, StatusZeroCoversAtTheStatedRateForNormalReplicates) {
  expect_stated_coverage<GaussianSampler>(0.3, 0.01, 1e-4);
}

TEST(StoppingRule, BudgetSpentGivesStatusOneWithACoveringError) {
  int covered = 0;
  for (int seed = 0; seed < 500; ++seed) {
    GaussianSampler f{std::mt19937_64(seed), 0.3, 0.01};
    const honest::HonestAnswer a = honest::integrate_honestly(f, 3000, 1e-9, 0);
    ASSERT_EQ(a.status, 1);
    EXPECT_LE(a.evaluations, 3000 + 800);  // the first pass always runs
    covered += fabs(a.value - 0.3) <= a.error;
  }
  EXPECT_GE(covered, 495);
}

// Replicates skewed as a small lattice rule's often are: most shifts give
// a value a little short of the integral, one in five a value well above
// it (the mean is exact). Their spread falls with the size like
// size^-1.17, as the lattice rule's does on a trivariate orthant.
struct SkewedSampler {
  std::mt19937_64 g;
  double truth;
  double spread;
  CancelFlag* cancel = nullptr;
  int stages() const { return 12; }
  int64_t cost(int stage) const { return 100LL << stage; }
  int64_t first_pass(int) const { return 8; }
  int64_t confirming_pass(int) const { return 4; }
  int trusted_stage() const { return 1; }  // the first size shows no trend
  double range() const { return 1; }
  void run(int stage, int64_t count, honest::ReplicateTally& pass) {
    const double s = spread * pow(2.0, -1.17 * stage);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> z(0, 0.25 * s);
    for (int64_t i = 0; i < count; ++i)
      pass.add(truth + (u(g) < 0.2 ? 1.6 * s : -0.4 * s) + z(g));
  }
  double floor_variance(double, int64_t) const { return 0; }
};

TEST(StoppingRule, SkewedReplicatesStillCoverAtTheStatedRate) {
  // A pass that draws none of the few high replicates looks precise and
  // falls short; the spread the sizes before it showed keeps it honest.
  expect_stated_coverage<SkewedSampler>(0.05, 0.01, 2e-5);
}

TEST(SpreadTrend, MedianOfTheLastThreeSizesBoundsTheNext) {
  // Sizes 1, 2, 4, 8 whose replicate variance follows 64 size^-decay,
  // except a weak rule at size 2 (25 times) and a lucky pass at size 4 (a
  // 64th): the bound follows the trend, neither of the two.
  const double d = honest::kFastestVarianceDecay;
  const double size[4] = {1, 2, 4, 8};
  const double share[4] = {1, 25, 1 / 64.0, 1};
  honest::ReplicateTally t[4];
  for (int k = 0; k < 4; ++k)
    for (double sign : {-1.0, 1.0}) t[k].add(sign * sqrt(share[k] * 64 / pow(size[k], d) / 2));
  const auto trend_bound = [d](double at, int64_t count) { return 64 / pow(at, d) / count; };
  honest::SpreadTrend trend;
  EXPECT_EQ(trend.floor(1, 1), 0);  // no size before
  for (int k = 0; k < 4; ++k) {
    trend.add(t[k], size[k]);
    EXPECT_NEAR(trend.floor(16, 4), trend_bound(16, 4), 1e-12 * trend_bound(16, 4)) << k;
  }
}

// Small battery: a few dozen cases per method at the tolerances where each
// method meets them within its default budget. The stated rate is 99.9 %
// within the error at status 0; a run this small fails only far above it.
struct BatteryRun {
  Method method;
  int cases;
  int largest_n;
  double abseps;
};

class MethodBattery : public ::testing::TestWithParam<BatteryRun> {};

TEST_P(MethodBattery, StatusZeroWithinItsErrorAndStatusOneCovering) {
  const BatteryRun& r = GetParam();
  const std::vector<Case> cases = random_cases(r.method, r.cases, 77, r.largest_n, r.abseps);
  const Tally t = run_cases(r.method, Rule::kHonest, cases, 1000, 4);
  SCOPED_TRACE(method_name(r.method));
  EXPECT_GE(t.met_within, t.met - (t.met + 49) / 50) << tally_line("", t);
  EXPECT_EQ(t.met_beyond_twice, 0) << tally_line("", t);
  EXPECT_EQ(t.met_above_tolerance, 0);
  EXPECT_GE(t.unmet_covered, t.unmet - (t.unmet + 19) / 20) << tally_line("", t);
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, MethodBattery,
                         ::testing::Values(BatteryRun{Method::kLatticeNormal, 100, 30, 0},
                                           BatteryRun{Method::kLatticeT, 40, 10, 0},
                                           BatteryRun{Method::kKorobov, 40, 8, 0},
                                           BatteryRun{Method::kCrude, 30, 8, 1e-3},
                                           BatteryRun{Method::kSubregion, 20, 5, 1e-3},
                                           BatteryRun{Method::kSpherical, 20, 5, 1e-3}),
                         [](const ::testing::TestParamInfo<BatteryRun>& info) {
                           std::string name = method_name(info.param.method);
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(CoverageBattery, TrivariateOrthantRarelyBeyondItsError) {
  // P = 0.05 in three variables of correlation 1/2, abseps 5e-5: the
  // libraries' rule misses here in about one case of seven.
  const std::vector<Case> cases = trivariate_cases(200);
  const Tally t = run_cases(Method::kLatticeNormal, Rule::kHonest, cases, 0, 4);
  EXPECT_EQ(t.met, 200);
  EXPECT_GE(t.met_within, 196) << tally_line("", t);
  EXPECT_EQ(t.met_beyond_twice, 0);
}

TEST(CoverageBattery, SameStreamSameBits) {
  const std::vector<Case> cases = random_cases(Method::kLatticeT, 3, 9, 10, 1e-4);
  for (const Case& c : cases) {
    const Outcome a = solve_case(Method::kLatticeT, Rule::kHonest, c, 42);
    const Outcome b = solve_case(Method::kLatticeT, Rule::kHonest, c, 42);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.status, b.status);
  }
}

}  // namespace
