// The crude Monte Carlo and Korobov lattice methods: accuracy against an
// independent semi-analytic probability for 2 to 20 variables, the honesty
// of their error estimates, out-of-range and trivial problems, and the
// sizes of their batches and passes (observed through the draws they take
// from the shared generator and through a counting integrand).
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/t_functions.h"
#include "product_correlation_reference.h"

namespace {

using namespace ormid::classic;
using ormid::CombinedMrgState;
using ormid::next_uniform;
using ormid_test::product_t_probability;
using ormid_test::ProductProblem;

struct Outcome {
  double errest = -1, value = -1;
  int status = -1;
};

enum class Method { kCrude, kKorobov };

Outcome run(Method method, ClassicLibraryState& s, int n, int nu, const std::vector<double>& lower,
            const std::vector<double>& upper, const std::vector<int>& infi,
            const std::vector<double>& corr, int maxevl, double epsabs, double epsrel) {
  Outcome o;
  if (method == Method::kCrude) {
    crude_monte_carlo(s, n, nu, lower.data(), upper.data(), infi.data(), corr.data(), maxevl,
                      epsabs, epsrel, &o.errest, &o.value, &o.status);
  } else {
    KorobovProgress progress;
    korobov_method(s, progress, n, nu, lower.data(), upper.data(), infi.data(), corr.data(),
                   maxevl, epsabs, epsrel, &o.errest, &o.value, &o.status);
  }
  return o;
}

Outcome run(Method method, ClassicLibraryState& s, const ProductProblem& p, int maxevl,
            double epsabs, double epsrel = 0) {
  return run(method, s, p.n(), p.nu, p.lower, p.upper, p.infi, p.corr(), maxevl, epsabs, epsrel);
}

// Number of draws between two generator states (searching forward).
long long draws_between(CombinedMrgState from, const CombinedMrgState& to, long long limit) {
  for (long long k = 0; k <= limit; ++k) {
    if (from.x10 == to.x10 && from.x11 == to.x11 && from.x12 == to.x12 && from.x20 == to.x20 &&
        from.x21 == to.x21 && from.x22 == to.x22)
      return k;
    next_uniform(from);
  }
  return -1;
}

std::vector<ProductProblem> product_problems() {
  std::vector<ProductProblem> problems;
  // Bivariate orthant with correlation 0.5: exactly 1/3.
  problems.push_back({3, {sqrt(0.5), sqrt(0.5)}, {0, 0}, {0, 0}, {0, 0}});
  problems.push_back({1, {0.6, 0.3, 0.8}, {-1, -0.5, 0}, {1.5, 0, 0.7}, {2, 1, 0}});
  problems.push_back({4, {0.5, -0.4, 0.7, 0.2, 0.6}, {-1, -2, 0, -1.5, 0}, {1, 1.5, 0, 2, 0.8},
                      {2, 2, 1, -1, 0}});
  ProductProblem p8{7, {}, {}, {}, {}};
  ProductProblem p12{2, {}, {}, {}, {}};
  ProductProblem p16{10, {}, {}, {}, {}};
  ProductProblem p20{5, {}, {}, {}, {}};
  for (int i = 0; i < 8; ++i) {
    p8.l.push_back(0.2 + 0.08 * i);
    p8.lower.push_back(-2 + 0.1 * i);
    p8.upper.push_back(1.5 + 0.15 * i);
    p8.infi.push_back(i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 1);
  }
  for (int i = 0; i < 12; ++i) {
    p12.l.push_back(i % 2 == 0 ? 0.7 : -0.5);
    p12.lower.push_back(-3);
    p12.upper.push_back(2.5 + 0.1 * i);
    p12.infi.push_back(i == 5 ? -1 : 2);
  }
  for (int i = 0; i < 16; ++i) {
    p16.l.push_back(0.3 + 0.03 * i);
    p16.lower.push_back(-2.5);
    p16.upper.push_back(2.2);
    p16.infi.push_back(i % 4 == 0 ? 0 : 2);
  }
  for (int i = 0; i < 20; ++i) {
    p20.l.push_back(0.85 - 0.03 * i);
    p20.lower.push_back(-2.8);
    p20.upper.push_back(3.0 - 0.02 * i);
    p20.infi.push_back(i % 5 == 2 ? 1 : 2);
  }
  problems.push_back(p8);
  problems.push_back(p12);
  problems.push_back(p16);
  problems.push_back(p20);
  return problems;
}

class ProductForm : public ::testing::TestWithParam<Method> {};

TEST(ProductReference, ReproducesClosedForms) {
  const ProductProblem orthant{3, {sqrt(0.5), sqrt(0.5)}, {0, 0}, {0, 0}, {0, 0}};
  EXPECT_NEAR(product_t_probability(orthant), 1.0 / 3, 1e-12);
  // Independent variables with one degree of freedom would not factor; use
  // a single variable instead: P(-1 <= T <= 2) for nu = 1.
  const ProductProblem one{1, {0.4}, {-1}, {2}, {2}};
  EXPECT_NEAR(product_t_probability(one), (atan(2.0) + atan(1.0)) / M_PI, 1e-12);
}

TEST_P(ProductForm, AgreesWithTheSemiAnalyticProbability) {
  ClassicLibraryState s;
  const double tolerance = GetParam() == Method::kCrude ? 2e-3 : 2e-4;
  for (const ProductProblem& p : product_problems()) {
    const double reference = product_t_probability(p);
    const Outcome o = run(GetParam(), s, p, 2000000, tolerance);
    EXPECT_EQ(o.status, 0) << "n=" << p.n();
    EXPECT_LE(o.errest, tolerance) << "n=" << p.n();
    // errest is three standard errors, estimated from as few as eight
    // replicates for the lattice rules, so allow twice that.
    EXPECT_NEAR(o.value, reference, 2 * o.errest + 1e-12)
        << "n=" << p.n() << " reference=" << reference;
  }
}

TEST_P(ProductForm, IdenticalCallsGiveDifferentEstimates) {
  ClassicLibraryState s;
  const ProductProblem p = product_problems()[0];
  const Outcome first = run(GetParam(), s, p, 100000, 1e-3);
  const Outcome second = run(GetParam(), s, p, 100000, 1e-3);
  EXPECT_NE(first.value, second.value);
  EXPECT_NEAR(first.value, 1.0 / 3, first.errest);
  EXPECT_NEAR(second.value, 1.0 / 3, second.errest);
}

TEST_P(ProductForm, OutOfRangeProblems) {
  ClassicLibraryState s;
  struct Case {
    int n, nu;
  };
  // Dimension outside 1..20; degrees of freedom below 1, where the t
  // formulas have no meaning, and above 100000, where their cost would
  // stall the host.
  for (const Case c : {Case{0, 3}, Case{21, 3}, Case{-4, 3}, Case{3, 0}, Case{3, -2},
                       Case{1, 0}, Case{3, -2147483647 - 1}, Case{3, 100001},
                       Case{2, 2147483647}}) {
    const std::vector<double> lower(25, -1), upper(25, 1), corr(300, 0.1);
    const std::vector<int> infi(25, 2);
    const CombinedMrgState before = s.uniform;
    const Outcome o = run(GetParam(), s, c.n, c.nu, lower, upper, infi, corr, 10000, 1e-3, 0);
    EXPECT_EQ(o.status, 2) << c.n << " " << c.nu;
    EXPECT_EQ(o.value, 0.0);
    EXPECT_EQ(o.errest, 1.0);
    EXPECT_EQ(draws_between(before, s.uniform, 0), 0);
  }
}

TEST_P(ProductForm, LargestDegreesOfFreedomAreAccepted) {
  ClassicLibraryState s;
  const Outcome o = run(GetParam(), s, 2, 100000, {0, -1}, {0, 1}, {-1, 2}, {0.5}, 1000, 1e-3, 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.value, t_cdf(100000, 1.0) - t_cdf(100000, -1.0));
  EXPECT_NEAR(o.value, 0.682689, 1e-5);  // close to the normal value
}

TEST_P(ProductForm, TrivialProblems) {
  ClassicLibraryState s;
  // All doubly infinite.
  Outcome o = run(GetParam(), s, 3, 4, {0, 0, 0}, {0, 0, 0}, {-1, -3, -1}, {0.1, 0.2, 0.3}, 1000,
                  1e-3, 0);
  EXPECT_EQ(o.value, 1.0);
  EXPECT_EQ(o.errest, 0.0);
  EXPECT_EQ(o.status, 0);
  // One finite interval left.
  o = run(GetParam(), s, 3, 4, {0, -0.5, 0}, {0, 1.2, 0}, {-1, 2, -1}, {0.1, 0.2, 0.3}, 1000, 1e-3,
          0);
  EXPECT_EQ(o.value, t_cdf(4, 1.2) - t_cdf(4, -0.5));
  EXPECT_EQ(o.errest, 2.000000033724767e-16);
  EXPECT_EQ(o.status, 0);
}

TEST_P(ProductForm, HostLimitsThatAreNotNumbersEndWithoutFault) {
  ClassicLibraryState s;
  const std::vector<double> corr = {0.3, 0.2, 0.1};
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    const Outcome o = run(GetParam(), s, 3, 5, {bad, -1, -1}, {1, bad, 2}, {2, 2, 2}, corr, 50000,
                          1e-3, 0);
    EXPECT_GE(o.status, 0);
    EXPECT_LE(o.status, 1);
  }
  // An infinite limit under a finite code is the same problem as the
  // matching one-sided code (the t distribution function is exactly 0 and 1
  // there, not the 0/0 of its closed forms).
  for (int nu : {2, 5}) {
    const Outcome open = run(GetParam(), s, 3, nu, {-INFINITY, -1, -1}, {1, 1.5, INFINITY},
                             {2, 2, 2}, corr, 500000, 2e-4, 0);
    ASSERT_EQ(open.status, 0);
    const Outcome one_sided = run(GetParam(), s, 3, nu, {0, -1, -1}, {1, 1.5, 0}, {0, 2, 1}, corr,
                                  500000, 2e-4, 0);
    EXPECT_NEAR(open.value, one_sided.value, open.errest + one_sided.errest) << nu;
    EXPECT_GT(open.value, 0.4) << nu;  // not the 0 of a lost upper tail
  }
}

TEST_P(ProductForm, ReversedIntervalHasProbabilityZero) {
  ClassicLibraryState s;
  const Outcome o = run(GetParam(), s, 3, 4, {-1, 1.5, -2}, {1, 0.5, 2}, {2, 2, 2},
                        {0.3, 0.2, 0.1}, 100000, 1e-4, 0);
  EXPECT_EQ(o.value, 0.0);
  EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, ProductForm, ::testing::Values(Method::kCrude, Method::kKorobov),
                         [](const auto& info) {
                           return info.param == Method::kCrude ? "Crude" : "Korobov";
                         });

TEST(ClassicGenerator, StartsFromItsOwnLoadTimeState) {
  ClassicLibraryState s;
  EXPECT_NEAR(uni(s), 0.651, 0.0005);
  EXPECT_NEAR(uni(s), 0.461, 0.0005);
  EXPECT_NEAR(uni(s), 0.196, 0.0005);
}

// ---- Crude Monte Carlo batches ----

TEST(CrudeMonteCarlo, SmallBudgetRunsExactlyTheFirstBatch) {
  ClassicLibraryState s;
  // n = 3 with every code finite: dimension 2, first batch 10 n^2 + 25 = 115
  // points, 57 pairs of 2 uniforms.
  const CombinedMrgState before = s.uniform;
  const Outcome o = run(Method::kCrude, s, 3, 4, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2},
                        {0.3, 0.3, 0.3}, 50, 1e-12, 0);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(draws_between(before, s.uniform, 1000), 57 * 2);
}

TEST(CrudeMonteCarlo, ZeroToleranceSpendsTheBudget) {
  ClassicLibraryState s;
  const CombinedMrgState before = s.uniform;
  const int maxevl = 2000;
  const Outcome o = run(Method::kCrude, s, 2, 3, {-1, -1}, {1, 1}, {2, 2}, {0.5}, maxevl, 0, 0);
  EXPECT_EQ(o.status, 1);
  // Dimension 1: one uniform per pair. The batches count at most 9 past the
  // budget, and odd batches evaluate one point fewer than they count.
  const long long pairs = draws_between(before, s.uniform, 10000);
  EXPECT_GE(2 * pairs, maxevl - 10);
  EXPECT_LE(2 * pairs, maxevl + 9);
}

TEST(CrudeMonteCarlo, NextBatchSize) {
  // The integer part of mpt (errest/eps)^2, bounded by the remaining budget
  // and raised to 10.
  EXPECT_EQ(next_crude_batch(65, 2e-3, 1e-3, 1000000), 260);
  EXPECT_EQ(next_crude_batch(65, 1.1e-3, 1e-3, 1000000), 78);
  EXPECT_EQ(next_crude_batch(65, 2e-3, 1e-3, 100), 100);
  EXPECT_EQ(next_crude_batch(65, 1.01e-3, 1e-3, 1000000), 66);
  EXPECT_EQ(next_crude_batch(5, 1.01e-3, 1e-3, 1000000), 10);
  EXPECT_EQ(next_crude_batch(65, 1.0, 1e-3, 5), 10);
  // Beyond the integer range, infinite (eps = 0) or not a number: as much as
  // remains.
  EXPECT_EQ(next_crude_batch(4025, 1.0, 1e-6, 2000000000), 2000000000);
  EXPECT_EQ(next_crude_batch(4025, 1e-3, 0.0, 123456), 123456);
  EXPECT_EQ(next_crude_batch(4025, 1e-3, -0.0, 123456), 123456);
  EXPECT_EQ(next_crude_batch(4025, 1e-3, NAN, 777), 777);
}

TEST(CrudeMonteCarlo, AntitheticPairsOfALinearIntegrandHaveNoVariance) {
  ClassicLibraryState s;
  CrudeCombination comb;
  double errest = -1, value = -1;
  auto linear = [](int, const double* x) { return 3 * x[0] - 1; };
  crude_batch(s.uniform, comb, 1, 40, linear, &errest, &value, 0);
  EXPECT_NEAR(value, 0.5, 1e-15);
  EXPECT_EQ(errest, 0.0);
}

// An integrand that is nonzero only on a small corner (mean 1e-4 / 2,
// values in [0, 1]): a batch that never meets the corner is not an exact 0.
// With the range known, the error estimate is the bound its equal samples
// allow; without it (host integrands) the batch keeps its variance of 0.
TEST(CrudeMonteCarlo, EqualSamplesBoundTheErrorWhenTheRangeIsKnown) {
  auto corner = [](int, const double* x) { return x[0] > 0.9999 && x[1] > 0.5 ? 1.0 : 0.0; };
  ClassicLibraryState s;
  CrudeCombination comb;
  double errest = -1, value = -1;
  crude_batch(s.uniform, comb, 2, 200, corner, &errest, &value, 0, 1.0);
  ASSERT_EQ(value, 0.0);  // 100 pairs miss a corner of area 5e-5
  EXPECT_NEAR(errest, 5.914 / 100, 1e-12);
  // Equal nonzero samples: the bound is the larger distance to the range's ends.
  auto constant = [](int, const double*) { return 0.25; };
  crude_batch(s.uniform, comb, 2, 200, constant, &errest, &value, 0, 1.0);
  EXPECT_EQ(value, 0.25);
  EXPECT_NEAR(errest, 0.75 * 5.914 / 100, 1e-12);
  crude_batch(s.uniform, comb, 2, 200, corner, &errest, &value, 0);
  EXPECT_EQ(errest, 0.0);
}

TEST(KorobovLattice, EqualReplicatesBoundTheErrorWhenTheRangeIsKnown) {
  auto corner = [](int, const double* x) { return x[0] > 0.99999 && x[1] > 0.99 ? 1.0 : 0.0; };
  ClassicLibraryState s;
  KorobovProgress progress;
  double errest = -1, value = -1;
  int status = -1;
  // One pass of 8 replicates (budget below the second pass), tolerance 1e-9.
  korobov_lattice(s.uniform, progress, 2, 0, 3000, corner, 1e-9, 0, &errest, &value, &status,
                  1.0);
  ASSERT_EQ(value, 0.0);
  EXPECT_NEAR(errest, 5.914 / 8, 1e-12);
  EXPECT_EQ(status, 1);
}

TEST(CrudeMonteCarlo, BatchesCombineByInverseVariance) {
  // Two batches of a noisy integrand: the combined value is the precision-
  // weighted mean of the two batch means, recomputed here from the draws.
  ClassicLibraryState s;
  CombinedMrgState replay = s.uniform;
  auto f = [](int, const double* x) { return x[0] * x[0]; };
  CrudeCombination comb;
  double errest, value;
  crude_batch(s.uniform, comb, 1, 200, f, &errest, &value, 0);
  crude_batch(s.uniform, comb, 1, 300, f, &errest, &value, 1);
  double mean[2], var[2];
  const int pairs[2] = {100, 150};
  for (int b = 0; b < 2; ++b) {
    std::vector<double> v;
    for (int k = 0; k < pairs[b]; ++k) {
      const double u = next_uniform(replay);
      v.push_back((u * u + (1 - u) * (1 - u)) / 2);
    }
    double m = 0;
    for (double x : v) m += x;
    m /= v.size();
    double ss = 0;
    for (double x : v) ss += (x - m) * (x - m);
    mean[b] = m;
    var[b] = ss / (v.size() - 1) / v.size();  // variance of the batch mean
  }
  const double w0 = 1 / var[0], w1 = 1 / var[1];
  EXPECT_NEAR(value, (w0 * mean[0] + w1 * mean[1]) / (w0 + w1), 1e-12);
  EXPECT_NEAR(errest, 3 / sqrt(w0 + w1), 1e-9);
}

// ---- Korobov lattice passes ----

struct CountingIntegrand {
  long long* calls;
  double operator()(int, const double* x) const {
    ++*calls;
    return x[0] * x[0] + 0.5 * x[1];
  }
};

TEST(KorobovLattice, PassesGrowThroughTheRuleTable) {
  ClassicLibraryState s;
  KorobovProgress progress;
  long long calls = 0;
  double errest, value;
  int status;
  // Zero tolerance: passes of 16 replicates with p = 173, 263, 397, then
  // 593 no longer fits.
  const int budget = 16 * (173 + 263 + 397) + 16 * 593 - 1;
  korobov_lattice(s.uniform, progress, 2, 0, budget, CountingIntegrand{&calls}, 0.0, 0.0, &errest,
                  &value, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls, 16LL * (173 + 263 + 397));
  EXPECT_EQ(progress.np, 4);
  EXPECT_NEAR(value, 1.0 / 3 + 0.25, 10 * errest);
}

TEST(KorobovLattice, FirstPassRunsWhateverTheBudget) {
  ClassicLibraryState s;
  KorobovProgress progress;
  long long calls = 0;
  double errest, value;
  int status;
  const CombinedMrgState before = s.uniform;
  korobov_lattice(s.uniform, progress, 2, 0, 100, CountingIntegrand{&calls}, 0.0, 0.0, &errest,
                  &value, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls, 2768);
  // Eight replicates, each with a random shift of 2 coordinates.
  EXPECT_EQ(draws_between(before, s.uniform, 100), 16);
}

TEST(KorobovLattice, LargestRuleTakesMoreReplicates) {
  ClassicLibraryState s;
  KorobovProgress progress;
  long long calls = 0;
  double errest, value;
  int status;
  long long all_rules = 0;
  for (int p : kKorobovPrimes) all_rules += 16LL * p;
  // After the last rule with 16 replicates: min(24, room / 115183) = 20
  // replicates, then 16 more would not fit.
  const long long budget = all_rules + 20LL * 115183 + 1000;
  korobov_lattice(s.uniform, progress, 2, 0, static_cast<int>(budget), CountingIntegrand{&calls},
                  0.0, 0.0, &errest, &value, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls, all_rules + 20LL * 115183);
  EXPECT_EQ(progress.np, 17);
}

TEST(KorobovLattice, MinimumPicksTheFirstRuleAndNegativeContinues) {
  ClassicLibraryState s;
  KorobovProgress progress;
  long long calls = 0;
  double errest, value;
  int status;
  // 16 * 593 = 9488 > 9000 >= 16 * 397: the search starts at p = 593.
  korobov_lattice(s.uniform, progress, 2, 9000, 9488, CountingIntegrand{&calls}, 0.0, 0.0, &errest,
                  &value, &status);
  EXPECT_EQ(calls, 9488);
  EXPECT_EQ(progress.np, 5);
  calls = 0;
  korobov_lattice(s.uniform, progress, 2, -1, 0, CountingIntegrand{&calls}, 0.0, 0.0, &errest,
                  &value, &status);
  EXPECT_EQ(calls, 16 * 887);
}

TEST(KorobovLattice, SmallBudgetRunsOnePass) {
  ClassicLibraryState s;
  const CombinedMrgState before = s.uniform;
  const Outcome o = run(Method::kKorobov, s, 4, 3, {-1, -1, -1, -1}, {1, 1, 1, 1}, {2, 2, 2, 2},
                        {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 2767, 1e-14, 0);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(draws_between(before, s.uniform, 1000), 8 * 3);
}

}  // namespace
