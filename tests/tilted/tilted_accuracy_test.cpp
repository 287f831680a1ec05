// The tilted method against one-factor integrals in log space
// (reference/one_factor_references.py): relative accuracy from 1e-3 down
// to 1e-300 for normal and t, error estimates that cover, the log of the
// lattice value for moderate probabilities, status 1 that still covers,
// and batches that do not depend on the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormid/ormid.h"
#include "reference/one_factor_reference.h"

namespace {

const OneFactorReference kReferences[] = {
#include "reference/one_factor_normal.inc"
#include "reference/one_factor_t.inc"
};

// The loadings and limits of the script (pattern 1 varies them by variable).
struct OneFactor {
  std::vector<double> lower, corr;
  ormid_problem problem;
  OneFactor(const OneFactorReference& r, int method) {
    std::vector<double> load(r.n);
    for (int i = 0; i < r.n; ++i) {
      load[i] = r.pattern == 0
                    ? std::sqrt(r.rho)
                    : std::fmin(0.95, std::sqrt(r.rho) * (0.6 + 0.8 * ((i * 7) % 11) / 10.0));
      lower.push_back(r.pattern == 0 ? r.a : r.a * (0.8 + 0.4 * ((i * 3) % 5) / 4.0));
    }
    for (int i = 1; i < r.n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(load[i] * load[j]);
    ormid_problem_init(&problem);
    problem.dimension = r.n;
    problem.method = method;
    problem.lower = lower.data();
    problem.correlation = corr.empty() ? nullptr : corr.data();
    problem.df = r.nu;
  }
};

ormid_log_result log_probability(const ormid_problem& p, uint64_t seed, double tolerance,
                                 int64_t maxpts = 1000000) {
  ormid_context* c = ormid_context_create(seed, nullptr);
  ormid_options o;
  ormid_options_init(&o);
  o.abseps = tolerance;
  o.maxpts = maxpts;
  ormid_log_result r;
  ormid_log_result_init(&r);
  EXPECT_EQ(ormid_log_probability(c, &p, &o, &r), ORMID_OK);
  ormid_context_free(c);
  return r;
}

class TiltedReference : public ::testing::TestWithParam<int> {};

// 1 % relative (a log tolerance of 0.01) within the default budget, and
// the actual error within the estimate.
TEST_P(TiltedReference, OnePerCentRelativeWithAnErrorThatCovers) {
  const OneFactorReference& ref = kReferences[GetParam()];
  OneFactor f(ref, ORMID_TILTED);
  const ormid_log_result r = log_probability(f.problem, 1000 + GetParam(), 1e-2);
  EXPECT_EQ(r.method, ORMID_TILTED);
  EXPECT_EQ(r.status, ORMID_STATUS_MET);
  EXPECT_LE(r.log_error, 1e-2);
  EXPECT_LE(std::fabs(r.log_value - ref.log_p), r.log_error)
      << "n " << ref.n << " nu " << ref.nu << " log10 P " << ref.log_p / std::log(10.0);
}

INSTANTIATE_TEST_SUITE_P(OneFactor, TiltedReference,
                         ::testing::Range(0, static_cast<int>(sizeof kReferences /
                                                              sizeof kReferences[0])));

// Over many seeds the status-0 estimates miss their error about once in a
// thousand (the replicate quantile's rate); 2 % here leaves room for the
// test's own sampling while a missing replicate quantile (3-4 times the
// misses at least) fails it.
TEST(TiltedCoverage, StatusZeroEstimatesCoverOverManySeeds) {
  int runs = 0, misses = 0, status_one = 0;
  for (const OneFactorReference& ref : kReferences) {
    if (ref.n > 10 || ref.pattern != 0) continue;
    OneFactor f(ref, ORMID_TILTED);
    for (uint64_t seed = 0; seed < 8; ++seed) {
      const ormid_log_result r = log_probability(f.problem, seed, 3e-2, 200000);
      if (r.status != ORMID_STATUS_MET) {
        ++status_one;
        continue;
      }
      ++runs;
      if (std::fabs(r.log_value - ref.log_p) > r.log_error) ++misses;
    }
  }
  ASSERT_GT(runs, 200);
  EXPECT_LE(misses, runs / 50) << misses << " of " << runs;
  EXPECT_EQ(status_one, 0);
}

// A budget too small for the tolerance: status 1, and the error still
// covers the actual one.
TEST(TiltedCoverage, BudgetSpentStillCovers) {
  int runs = 0, misses = 0;
  for (const OneFactorReference& ref : kReferences) {
    if (ref.n != 20 || ref.nu != 0) continue;
    OneFactor f(ref, ORMID_TILTED);
    for (uint64_t seed = 0; seed < 5; ++seed) {
      const ormid_log_result r = log_probability(f.problem, seed, 1e-6, 20000);
      EXPECT_EQ(r.status, ORMID_STATUS_BUDGET);
      EXPECT_LE(r.evaluations, 20000);
      ++runs;
      if (std::fabs(r.log_value - ref.log_p) > r.log_error) ++misses;
    }
  }
  EXPECT_EQ(misses, 0) << runs;
}

// Moderate probabilities: the tilted log P and the log of the lattice
// value agree within their errors.
TEST(TiltedAgreement, LogOfTheLatticeValueForModerateProbabilities) {
  const double rho = 0.4;
  for (int n : {3, 8}) {
    for (double df : {0.0, 7.0}) {
      std::vector<double> lower(n), upper(n), corr;
      for (int i = 0; i < n; ++i) {
        lower[i] = -1.5 + 0.2 * i;
        upper[i] = 1.0 + 0.3 * i;
      }
      for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) corr.push_back(rho * (i % 2 ? 1 : 0.5));
      ormid_problem p;
      ormid_problem_init(&p);
      p.dimension = n;
      p.lower = lower.data();
      p.upper = upper.data();
      p.correlation = corr.data();
      p.df = df;
      p.method = ORMID_TILTED;
      const ormid_log_result t = log_probability(p, 5, 1e-3);
      p.method = ORMID_LATTICE;
      const ormid_log_result l = log_probability(p, 5, 1e-3);
      EXPECT_EQ(t.status, ORMID_STATUS_MET);
      EXPECT_NEAR(t.log_value, l.log_value, t.log_error + l.log_error) << n << " " << df;
    }
  }
}

TEST(TiltedEdges, ProblemsWithoutIntegration) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.method = ORMID_TILTED;
  p.dimension = 2;
  // No finite limit: P = 1 exactly, normal and t.
  for (double df : {0.0, 4.0}) {
    p.df = df;
    const ormid_log_result r = log_probability(p, 0, 1e-6);
    EXPECT_EQ(r.log_value, 0.0);
    EXPECT_EQ(r.status, ORMID_STATUS_MET);
  }
  // One constrained normal variable, far beyond where Phi underflows:
  // log Q(40) to the rounding of the log-space functions.
  double lower[2] = {40, -HUGE_VAL};
  p.df = 0;
  p.lower = lower;
  const ormid_log_result r = log_probability(p, 0, 1e-10);
  EXPECT_NEAR(r.log_value, -804.60844201375378817, 1e-10);
  EXPECT_EQ(r.status, ORMID_STATUS_MET);
  // Limits so far out that log P itself carries a rounding error above
  // the tolerance, or leaves the range of doubles: status 1, never 0.
  for (double far : {1e10, 1e200}) {
    lower[0] = far;
    const ormid_log_result f = log_probability(p, 0, 1e-3);
    EXPECT_EQ(f.status, ORMID_STATUS_BUDGET) << far;
    EXPECT_FALSE(f.log_error <= 1e-3) << far;
  }
  // A perfectly correlated pair has no sequential form, and a nearly
  // perfect one a layer thinner than the points resolve: the lattice
  // method answers both and says so.
  double corr[1] = {1.0};
  double both[2] = {0.5, 0.5};
  p.lower = both;
  p.correlation = corr;
  const ormid_log_result s = log_probability(p, 0, 1e-3);
  EXPECT_EQ(s.method, ORMID_LATTICE);
  EXPECT_NEAR(s.log_value, std::log(0.5 * std::erfc(0.5 / std::sqrt(2.0))), 1e-3);
  corr[0] = std::sqrt(1 - 1e-8);
  EXPECT_EQ(log_probability(p, 0, 1e-3).method, ORMID_LATTICE);
}

TEST(TiltedBatch, RowsIdenticalWhateverTheThreadsAndChunks) {
  const OneFactorReference& ref = kReferences[8];  // n 5 normal
  OneFactor f(ref, ORMID_TILTED);
  const int n = ref.n, rows = 12;
  std::vector<double> lower;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < n; ++i) lower.push_back(f.lower[i] + 0.1 * (r % 5));
  auto run = [&](int threads, int first, int count, std::vector<double>& value,
                 std::vector<double>& error) {
    ormid_context* c = ormid_context_create(9, nullptr);
    ormid_options o;
    ormid_options_init(&o);
    o.threads = threads;
    o.abseps = 1e-2;
    std::vector<int> status(count);
    ormid_log_batch b;
    ormid_log_batch_init(&b);
    b.rows = count;
    b.row_offset = first;
    b.lower = lower.data() + first * n;
    b.log_value = value.data() + first;
    b.log_error = error.data() + first;
    b.status = status.data();
    EXPECT_EQ(ormid_log_probability_batch(c, &f.problem, &b, &o), ORMID_OK);
    ormid_context_free(c);
  };
  std::vector<double> v1(rows), e1(rows), v2(rows), e2(rows);
  run(1, 0, rows, v1, e1);
  run(4, 0, 5, v2, e2);
  run(3, 5, rows - 5, v2, e2);
  for (int r = 0; r < rows; ++r) {
    EXPECT_EQ(v1[r], v2[r]) << r;
    EXPECT_EQ(e1[r], e2[r]) << r;
  }
}

}  // namespace
