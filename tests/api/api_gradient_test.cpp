// Gradients of log P against independent references: central differences
// of one-factor integrals (reference/gradient_references.py), closed forms
// of independent and perfectly correlated variables, and the rules every
// gradient obeys (moving all limits and the mean together changes nothing;
// d_cov is symmetric).
#include <math.h>

#include <vector>

#include <gtest/gtest.h>

#include "ormid/ormid.h"

namespace {

constexpr double kInf = HUGE_VAL;

// Instrumented builds run about five times slower: there the covariance of
// 10 and more variables (hundreds of conditional probabilities) is left to
// the release build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif

struct Reference {
  std::vector<double> lower, upper, mean, sd, loading;
  int nu;
  double log_p;
  std::vector<double> d_upper, d_lower, d_variance, d_loading;
};

const Reference kReferences[] = {
#include "reference/gradient_references.inc"
};

struct Gradient {
  int code;
  ormid_log_result result;
  std::vector<double> d_lower, d_upper, d_mean, d_cov, e_lower, e_upper, e_mean, e_cov;
};

Gradient gradient(const ormid_problem& p, const ormid_options* options = nullptr,
                  uint64_t seed = 1, bool with_cov = true) {
  const int n = p.dimension;
  Gradient g;
  for (auto* v : {&g.d_lower, &g.d_upper, &g.d_mean, &g.e_lower, &g.e_upper, &g.e_mean})
    v->assign(n, -1.0);
  g.d_cov.assign(n * n, -1.0);
  g.e_cov.assign(n * n, -1.0);
  ormid_log_result_init(&g.result);
  ormid_context* c = ormid_context_create(seed, nullptr);
  g.code = ormid_log_probability_gradient_errors(
      c, &p, options, &g.result, g.d_lower.data(), g.d_upper.data(), g.d_mean.data(),
      with_cov ? g.d_cov.data() : nullptr, g.e_lower.data(), g.e_upper.data(), g.e_mean.data(),
      with_cov ? g.e_cov.data() : nullptr);
  ormid_context_free(c);
  return g;
}

std::vector<double> one_factor_covariance(const Reference& r) {
  const size_t n = r.upper.size();
  std::vector<double> cov(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      cov[i * n + j] = r.sd[i] * r.sd[j] * (i == j ? 1.0 : r.loading[i] * r.loading[j]);
  return cov;
}

ormid_problem problem_of(const Reference& r, const std::vector<double>& cov, int method) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = static_cast<int>(r.upper.size());
  p.method = method;
  p.lower = r.lower.data();
  p.upper = r.upper.data();
  p.mean = r.mean.data();
  p.covariance = cov.data();
  p.df = r.nu;
  return p;
}

// Within 1e-3 of the reference, relative to the reference or, for a sum
// whose terms cancel, to the size of its terms; above a floor for
// components near 0. A gradient whose probabilities spent their budget
// short of the tolerance (status 1) promises its own error estimate
// instead, when that is larger.
void expect_near_reference(double got, double want, const char* what, size_t i,
                           double terms = 0, double own_error = 0) {
  EXPECT_NEAR(got, want, fmax(1e-3 * (fabs(want) + terms) + 1e-6, own_error)) << what << " " << i;
}

// The rules that hold for every gradient.
void expect_rules(const Gradient& g, int n) {
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(g.d_lower[i] + g.d_upper[i] + g.d_mean[i], 0.0, 1e-12) << i;
    for (int j = 0; j < n; ++j) EXPECT_EQ(g.d_cov[i * n + j], g.d_cov[j * n + i]);  // -1 if skipped
  }
}

void check_against_reference(const Reference& r, int method) {
  const size_t n = r.upper.size();
  const std::vector<double> cov = one_factor_covariance(r);
  const ormid_problem p = problem_of(r, cov, method);
  // Keeps the test short: the 760 conditional probabilities of the
  // covariance of 20 variables at a tolerance of 5e-4 (10 and 20 variables),
  // and only the limits for 20 t variables (and for 10 or more variables in
  // instrumented builds).
  ormid_options o;
  ormid_options_init(&o);
  if (n >= 10) o.releps = 5e-4;
  const bool with_cov = !(n >= 20 && r.nu > 0) && !(kInstrumented && n >= 10);
  const Gradient g = gradient(p, &o, 1, with_cov);
  ASSERT_EQ(g.code, ORMID_OK);
  // Some of the many conditional probabilities of 10 and 20 variables may
  // spend their budget short of the relative tolerance.
  if (n <= 5 && method == ORMID_LATTICE) {
    EXPECT_EQ(g.result.status, ORMID_STATUS_MET);
  }
  EXPECT_NEAR(g.result.log_value, r.log_p, 1e-3);
  EXPECT_LE(fabs(g.result.log_value - r.log_p), 3 * g.result.log_error + 1e-12);
  expect_rules(g, static_cast<int>(n));
  const bool met = g.result.status == ORMID_STATUS_MET;
  for (size_t i = 0; i < n; ++i) {
    expect_near_reference(g.d_upper[i], r.d_upper[i], "upper", i, 0, met ? 0 : g.e_upper[i]);
    expect_near_reference(g.d_lower[i], r.d_lower[i], "lower", i, 0, met ? 0 : g.e_lower[i]);
    if (!with_cov) continue;
    // The variance moves both standardized limits, whose terms may cancel.
    double limit_terms = 0;
    if (!isinf(r.upper[i])) limit_terms += fabs((r.upper[i] - r.mean[i]) * r.d_upper[i]);
    if (!isinf(r.lower[i])) limit_terms += fabs((r.lower[i] - r.mean[i]) * r.d_lower[i]);
    expect_near_reference(g.d_cov[i * n + i], r.d_variance[i], "variance", i,
                          limit_terms / (2 * r.sd[i] * r.sd[i]), met ? 0 : g.e_cov[i * n + i]);
    // Moving loading k moves every S_kj, j != k, by sd_k sd_j l_j.
    double along = 0, along_terms = 0, along_error = 0;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      along += g.d_cov[i * n + j] * r.sd[i] * r.sd[j] * r.loading[j];
      along_terms += fabs(g.d_cov[i * n + j] * r.sd[i] * r.sd[j] * r.loading[j]);
      along_error += fabs(g.e_cov[i * n + j] * r.sd[i] * r.sd[j] * r.loading[j]);
    }
    expect_near_reference(along, r.d_loading[i], "loading", i, along_terms,
                          met ? 0 : along_error);
  }
}

class OneFactor : public ::testing::TestWithParam<size_t> {};

TEST_P(OneFactor, MatchesDifferencesOfOneFactorIntegrals) {
  const Reference& r = kReferences[GetParam()];
  SCOPED_TRACE(::testing::Message() << "n " << r.upper.size() << " nu " << r.nu);
  check_against_reference(r, ORMID_LATTICE);
}

INSTANTIATE_TEST_SUITE_P(LogProbabilityGradient, OneFactor,
                         ::testing::Range<size_t>(0, sizeof kReferences / sizeof *kReferences));

TEST(LogProbabilityGradient, ClassicMethodsGiveTheSameGradients) {
  for (const Reference& r : kReferences) {
    // The classic methods compute t only and lose relative accuracy in
    // the tails, where the tilted method answers.
    if (r.nu == 0 || r.upper.size() > 5 || r.log_p < -5) continue;
    for (int method : {ORMID_SUBREGION, ORMID_SPHERICAL}) {
      SCOPED_TRACE(::testing::Message() << "n " << r.upper.size() << " nu " << r.nu
                                        << " method " << method);
      check_against_reference(r, method);
    }
  }
}

// Independent normals: P = prod D_k with D_k = Phi(b_k) - Phi(a_k), and
// the derivative in a correlation at 0 is prod_{k != i,j} D_k times
// (phi(b_i) - phi(a_i)) (phi(b_j) - phi(a_j)).
TEST(LogProbabilityGradient, IndependentNormalsHaveClosedForms) {
  const int n = 4;
  const double lower[n] = {-1.0, -kInf, 0.3, -0.5};
  const double upper[n] = {0.5, 1.2, kInf, 2.0};
  const double sd[n] = {1.0, 2.0, 0.5, 1.5};
  std::vector<double> cov(n * n, 0.0);
  for (int i = 0; i < n; ++i) cov[i * n + i] = sd[i] * sd[i];
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.lower = lower;
  p.upper = upper;
  p.covariance = cov.data();
  const Gradient g = gradient(p);
  ASSERT_EQ(g.code, ORMID_OK);
  auto phi = [](double x) { return isinf(x) ? 0.0 : exp(-0.5 * x * x) / sqrt(2 * M_PI); };
  auto Phi = [](double x) { return 0.5 * erfc(-x / sqrt(2.0)); };
  double a[n], b[n], d[n], log_p = 0;
  for (int i = 0; i < n; ++i) {
    a[i] = lower[i] / sd[i];
    b[i] = upper[i] / sd[i];
    d[i] = Phi(b[i]) - Phi(a[i]);
    log_p += log(d[i]);
  }
  EXPECT_NEAR(g.result.log_value, log_p, 1e-4);
  expect_rules(g, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(g.d_upper[i], phi(b[i]) / (d[i] * sd[i]), 1e-4 * phi(b[i]) / d[i] + 1e-12);
    EXPECT_NEAR(g.d_lower[i], -phi(a[i]) / (d[i] * sd[i]), 1e-4 * phi(a[i]) / d[i] + 1e-12);
    const double bb = isinf(b[i]) ? 0 : b[i] * phi(b[i]), aa = isinf(a[i]) ? 0 : a[i] * phi(a[i]);
    EXPECT_NEAR(g.d_cov[i * n + i], -(bb - aa) / (2 * sd[i] * sd[i] * d[i]), 1e-4);
    for (int j = 0; j < i; ++j) {
      const double want = (phi(b[i]) - phi(a[i])) * (phi(b[j]) - phi(a[j])) /
                          (d[i] * d[j] * sd[i] * sd[j]);
      EXPECT_NEAR(g.d_cov[i * n + j], want, 1e-3 * fabs(want) + 1e-9) << i << " " << j;
    }
  }
}

// Two copies of one variable: P = P(T <= min(b1, b2)); only the smaller
// limit moves log P, by the inverse Mills ratio, and the correlation of 1
// has no derivative.
TEST(LogProbabilityGradient, PerfectlyCorrelatedPairs) {
  const double upper[2] = {0.4, 1.1};
  const double corr[1] = {1.0};
  for (double df : {0.0, 4.0}) {
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = 2;
    p.upper = upper;
    p.correlation = corr;
    p.df = df;
    const Gradient g = gradient(p);
    ASSERT_EQ(g.code, ORMID_OK);
    double f, F;
    if (df == 0) {
      f = exp(-0.5 * 0.16) / sqrt(2 * M_PI);
      F = 0.5 * erfc(-0.4 / sqrt(2.0));
    } else {  // t with 4 degrees of freedom in closed form
      const double x = 0.4, s = x * x + 4;
      f = 0.375 * pow(1 + x * x / 4, -2.5);
      F = 0.5 + 0.5 * x * (x * x + 6) / pow(s, 1.5);
    }
    EXPECT_NEAR(g.result.log_value, log(F), 1e-6) << df;
    EXPECT_NEAR(g.d_upper[0], f / F, 1e-6) << df;
    EXPECT_EQ(g.d_upper[1], 0.0) << df;
    EXPECT_TRUE(isnan(g.d_cov[1])) << df;
    EXPECT_TRUE(isnan(g.d_cov[0])) << df;
  }
}

TEST(LogProbabilityGradient, EmptyAndCollapsedRectangles) {
  struct Case {
    double lower0, upper0;
    double d_upper0, d_lower0;
  };
  // An empty interval: a flat -inf; a collapsed one: slopes of +-inf.
  const Case cases[] = {{1.0, 0.5, 0.0, 0.0}, {kInf, kInf, 0.0, 0.0}, {0.3, 0.3, kInf, -kInf}};
  for (const Case& c : cases) {
    const double lower[3] = {c.lower0, -1.0, -kInf};
    const double upper[3] = {c.upper0, 1.0, 0.0};
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = 3;
    p.lower = lower;
    p.upper = upper;
    const Gradient g = gradient(p);
    ASSERT_EQ(g.code, ORMID_OK);
    EXPECT_EQ(g.result.log_value, -kInf);
    EXPECT_EQ(g.result.status, ORMID_STATUS_MET);
    EXPECT_EQ(g.d_upper[0], c.d_upper0);
    EXPECT_EQ(g.d_lower[0], c.d_lower0);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(g.d_upper[i], 0.0);
    for (double x : g.d_cov) EXPECT_EQ(x, 0.0);
    for (double x : g.d_mean) EXPECT_EQ(x, 0.0);
  }
}

TEST(LogProbabilityGradient, RefusesWhatItCannotDifferentiate) {
  const double upper[2] = {0.0, 0.0};
  const double nan_upper[2] = {0.0, NAN};
  const double delta[2] = {0.5, 0.0};
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 2;
  p.upper = upper;
  p.noncentrality = delta;
  p.df = 3;
  Gradient g = gradient(p);
  EXPECT_EQ(g.code, ORMID_ERR_NONCENTRALITY);
  EXPECT_TRUE(isnan(g.d_upper[0]) && isnan(g.result.log_value));
  p.noncentrality = nullptr;
  p.upper = nan_upper;
  g = gradient(p);
  EXPECT_EQ(g.code, ORMID_ERR_NAN_LIMIT);
  EXPECT_TRUE(isnan(g.d_cov[3]));
  EXPECT_EQ(ormid_log_probability_gradient(nullptr, &p, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr),
            ORMID_ERR_NULL_ARGUMENT);
}

// Row r of a batch draws stream r: the same bits on any number of threads
// and in any chunking, and row 0 is the first call on a fresh context.
TEST(LogProbabilityGradient, BatchesAreDeterministic) {
  const int n = 4, rows = 6;
  const double corr[6] = {0.5, 0.3, 0.4, 0.2, 0.1, 0.6};
  std::vector<double> upper(rows * n), lower(rows * n, -1.5);
  for (int i = 0; i < rows * n; ++i) upper[i] = 0.2 + 0.1 * (i % 7);
  lower[5] = -kInf;
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.correlation = corr;
  p.df = 5;
  ormid_options o;
  ormid_options_init(&o);
  o.releps = 1e-3;
  struct Out {
    std::vector<double> log_value, d_lower, d_upper, d_mean, d_cov;
    std::vector<int> status;
  };
  auto run = [&](int threads, int64_t first, int64_t count, Out& out) {
    ormid_context* c = ormid_context_create(7, nullptr);
    ormid_gradient_batch b;
    ormid_gradient_batch_init(&b);
    b.rows = count;
    b.row_offset = first;
    b.lower = lower.data() + first * n;
    b.upper = upper.data() + first * n;
    b.log_value = out.log_value.data() + first;
    b.status = out.status.data() + first;
    b.d_lower = out.d_lower.data() + first * n;
    b.d_upper = out.d_upper.data() + first * n;
    b.d_mean = out.d_mean.data() + first * n;
    b.d_cov = out.d_cov.data() + first * n * n;
    o.threads = threads;
    EXPECT_EQ(ormid_log_probability_gradient_batch(c, &p, &b, &o), ORMID_OK);
    ormid_context_free(c);
  };
  auto fresh = [&] {
    return Out{std::vector<double>(rows), std::vector<double>(rows * n),
               std::vector<double>(rows * n), std::vector<double>(rows * n),
               std::vector<double>(rows * n * n), std::vector<int>(rows)};
  };
  Out one = fresh(), many = fresh(), split = fresh();
  run(1, 0, rows, one);
  run(3, 0, rows, many);
  run(2, 0, 2, split);
  run(1, 2, rows - 2, split);
  for (const Out* o2 : {&many, &split}) {
    EXPECT_EQ(one.log_value, o2->log_value);
    EXPECT_EQ(one.d_lower, o2->d_lower);
    EXPECT_EQ(one.d_upper, o2->d_upper);
    EXPECT_EQ(one.d_mean, o2->d_mean);
    EXPECT_EQ(one.d_cov, o2->d_cov);
  }
  p.lower = lower.data();
  p.upper = upper.data();
  std::vector<double> du(n), dc(n * n);
  ormid_log_result r;
  ormid_log_result_init(&r);
  ormid_context* c = ormid_context_create(7, nullptr);
  ASSERT_EQ(ormid_log_probability_gradient(c, &p, &o, &r, nullptr, du.data(), nullptr,
                                           dc.data()),
            ORMID_OK);
  ormid_context_free(c);
  EXPECT_EQ(r.log_value, one.log_value[0]);
  EXPECT_EQ(std::vector<double>(one.d_upper.begin(), one.d_upper.begin() + n), du);
  EXPECT_EQ(std::vector<double>(one.d_cov.begin(), one.d_cov.begin() + n * n), dc);
}

}  // namespace
