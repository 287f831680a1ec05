// The truncated sampler: moments against one-dimensional truncated moments
// (independent variables) and one-factor integrals
// (reference/sampler_references.py), a chi-square test of the marginals,
// reproducibility, acceptance, and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormid/ormid.h"

namespace {

struct MomentReference {
  int n, nu;
  double rho, a, p, mean, second;
};

const MomentReference kMoments[] = {
#include "reference/sampler_references.inc"
};

double upper_tail(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }
double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double density(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI); }

struct Draws {
  std::vector<double> x;
  ormid_sample_info info;
  int code;
  Draws(const ormid_problem& p, int64_t count, uint64_t seed) : x(count * p.dimension) {
    ormid_context* c = ormid_context_create(seed, nullptr);
    ormid_sample_info_init(&info);
    code = ormid_truncated_sample(c, &p, count, x.data(), &info);
    ormid_context_free(c);
  }
};

// Mean and variance of column j and the standard errors of both.
struct Moments {
  double mean, second, mean_se, second_se;
  Moments(const std::vector<double>& x, int n, int j) {
    const size_t count = x.size() / n;
    double s1 = 0, s2 = 0, s4 = 0;
    for (size_t i = 0; i < count; ++i) {
      const double v = x[i * n + j];
      s1 += v;
      s2 += v * v;
      s4 += v * v * v * v;
    }
    mean = s1 / count;
    second = s2 / count;
    mean_se = std::sqrt((second - mean * mean) / count);
    second_se = std::sqrt((s4 / count - second * second) / count);
  }
};

TEST(TruncatedSample, IndependentVariablesHaveTheTruncatedMoments) {
  // Each variable in its own interval, one far in the tail; mean 1 and
  // sd 2 on the first to check the scaling.
  const double lower[3] = {-1.0, 0.5, 8.0}, upper[3] = {3.0, HUGE_VAL, 8.5};
  const double mean[3] = {1.0, 0.0, 0.0};
  const double cov[9] = {4, 0, 0, 0, 1, 0, 0, 0, 1};
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 3;
  p.lower = lower;
  p.upper = upper;
  p.mean = mean;
  p.covariance = cov;
  Draws d(p, 40000, 3);
  ASSERT_EQ(d.code, ORMID_OK);
  EXPECT_DOUBLE_EQ(d.info.acceptance_rate, 1.0);  // independent: the proposal is exact
  for (int j = 0; j < 3; ++j) {
    const double sd = std::sqrt(cov[4 * j]);
    const double a = (lower[j] - mean[j]) / sd, b = (upper[j] - mean[j]) / sd;
    const double z = j == 2 ? upper_tail(a) - upper_tail(b) : cdf(b) - cdf(a);
    const double m1 = (density(a) - (std::isinf(b) ? 0 : density(b))) / z;
    const double m2 = 1 + (a * density(a) - (std::isinf(b) ? 0 : b * density(b))) / z;
    const double want_mean = mean[j] + sd * m1;
    const double want_second = mean[j] * mean[j] + 2 * mean[j] * sd * m1 + sd * sd * m2;
    const Moments got(d.x, 3, j);
    EXPECT_NEAR(got.mean, want_mean, 4 * got.mean_se) << j;
    EXPECT_NEAR(got.second, want_second, 4 * got.second_se) << j;
  }
}

TEST(TruncatedSample, OneFactorOrthantsMatchTheirIntegrals) {
  for (const MomentReference& ref : kMoments) {
    std::vector<double> lower(ref.n, ref.a), corr;
    for (int i = 1; i < ref.n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(ref.rho);
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = ref.n;
    p.lower = lower.data();
    p.correlation = corr.empty() ? nullptr : corr.data();
    p.df = ref.nu;
    Draws d(p, 20000, 7);
    ASSERT_EQ(d.code, ORMID_OK);
    // Every coordinate has the first one's conditional law (exchangeable).
    for (int j : {0, ref.n - 1}) {
      const Moments got(d.x, ref.n, j);
      EXPECT_NEAR(got.mean, ref.mean, 4 * got.mean_se) << ref.n << " " << ref.nu << " " << j;
      EXPECT_NEAR(got.second, ref.second, 4 * got.second_se) << ref.n << " " << ref.nu;
    }
    for (double v : d.x) ASSERT_GE(v, ref.a);
    // The acceptance rate is P / exp(psi*): positive, at most 1.
    EXPECT_GT(d.info.acceptance_rate, 0.05);
    EXPECT_LE(d.info.acceptance_rate, 1.0);
    EXPECT_GE(d.info.log_bound, std::log(ref.p) - 1e-9);
  }
}

TEST(TruncatedSample, MarginalsPassAChiSquareTest) {
  // Correlated normal, truncated in the tail: the marginal of X_1 given
  // X_1 > 2 alone (X_2 unconstrained) is the truncated normal, so the
  // probability integral transform of the draws is uniform.
  const double lower[2] = {2.0, -HUGE_VAL};
  const double corr[1] = {0.8};
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 2;
  p.lower = lower;
  p.correlation = corr;
  const int count = 20000, bins = 20;
  Draws d(p, count, 11);
  ASSERT_EQ(d.code, ORMID_OK);
  std::vector<int> hits(bins, 0), hits_second(bins, 0);
  for (int i = 0; i < count; ++i) {
    const double u = 1 - upper_tail(d.x[2 * i]) / upper_tail(2.0);
    hits[std::min(bins - 1, static_cast<int>(u * bins))]++;
  }
  double chi2 = 0;
  for (int h : hits) chi2 += (h - count / bins) * (h - count / bins) / double(count / bins);
  EXPECT_LT(chi2, 49.5);  // 19 degrees of freedom: exceeded with probability 1e-4
  // X_2 given X_1 = x is N(0.8 x, 0.36): the standardized residuals are
  // standard normal, independent of X_1.
  for (int i = 0; i < count; ++i) {
    const double r = (d.x[2 * i + 1] - 0.8 * d.x[2 * i]) / 0.6;
    hits_second[std::min(bins - 1, static_cast<int>(cdf(r) * bins))]++;
  }
  chi2 = 0;
  for (int h : hits_second) chi2 += (h - count / bins) * (h - count / bins) / double(count / bins);
  EXPECT_LT(chi2, 49.5);
}

TEST(TruncatedSample, DrawsDependOnlyOnSeedAndIndex) {
  const double lower[3] = {1, 1, 1};
  const double corr[3] = {0.5, 0.5, 0.5};
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 3;
  p.lower = lower;
  p.correlation = corr;
  p.df = 4;
  const Draws a(p, 50, 5), b(p, 20, 5), c(p, 20, 6);
  ASSERT_EQ(a.code, ORMID_OK);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(a.x[i], b.x[i]);
  EXPECT_NE(a.x[0], c.x[0]);
  EXPECT_EQ(a.info.count, 50);
  EXPECT_GE(a.info.proposals, 50);
}

TEST(TruncatedSample, Errors) {
  const double lower[2] = {1, 3}, upper[2] = {2, 2};
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 2;
  p.lower = lower;
  p.upper = upper;
  double out[8];
  ormid_context* c = ormid_context_create(0, nullptr);
  EXPECT_EQ(ormid_truncated_sample(c, &p, 2, out, nullptr), ORMID_ERR_EMPTY_SET);
  p.upper = nullptr;
  EXPECT_EQ(ormid_truncated_sample(c, &p, -1, out, nullptr), ORMID_ERR_SAMPLE_COUNT);
  EXPECT_EQ(ormid_truncated_sample(c, &p, int64_t{1} << 50, out, nullptr),
            ORMID_ERR_SAMPLE_COUNT);
  EXPECT_EQ(ormid_truncated_sample(c, &p, 2, nullptr, nullptr), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_truncated_sample(nullptr, &p, 2, out, nullptr), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_truncated_sample(c, &p, 0, nullptr, nullptr), ORMID_OK);
  double nan_lower[2] = {NAN, 0};
  p.lower = nan_lower;
  EXPECT_EQ(ormid_truncated_sample(c, &p, 2, out, nullptr), ORMID_ERR_NAN_LIMIT);
  // A pair tied by correlation 1 has no sequential proposal.
  const double corr[1] = {1.0};
  p.lower = lower;
  p.correlation = corr;
  EXPECT_EQ(ormid_truncated_sample(c, &p, 2, out, nullptr), ORMID_ERR_NO_SADDLE);
  ormid_context_free(c);
}

}  // namespace
