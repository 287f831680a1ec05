// Problems as users state them: mean and covariance reduced to the
// correlation form, the checks of every input with their error codes, and
// the continuing states of a context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ormid/ormid.h"

namespace {

// Standard normal distribution function. The erfc form keeps its relative accuracy far in the
// lower tail, where 1 + erf would cancel.
double phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct Fixture3 {
  // Correlations, scales and means of a three-variable problem.
  std::vector<double> r = {0.4, -0.2, 0.3};  // (1,0), (2,0), (2,1)
  // Standard deviations, not variances: the covariance has 4, 0.25 and 9 on its diagonal.
  std::vector<double> d = {2.0, 0.5, 3.0};
  std::vector<double> mean = {1.0, -0.5, 2.0};
  std::vector<double> lower = {-1.0, -1.5, 0.0};
  std::vector<double> upper = {2.5, 0.5, HUGE_VAL};
  std::vector<double> cov() const {
    const double full[3][3] = {{1, r[0], r[1]}, {r[0], 1, r[2]}, {r[1], r[2], 1}};
    // Entry (i, j) is d[i] d[j] times the correlation, stored by rows: (1,0) is 0.5 * 2 * 0.4 =
    // 0.4 and (2,0) is 3 * 2 * -0.2 = -1.2.
    std::vector<double> c(9);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c[i * 3 + j] = d[i] * d[j] * full[i][j];
    return c;
  }
};

// Sets neither limits nor matrix; the caller attaches them as pointers, which must stay valid
// until the call.
ormid_problem problem_of(int n, int method = ORMID_LATTICE, double df = 0) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.method = method;
  p.df = df;
  return p;
}

// One row through a fresh stream, so that two forms of one problem meet
// the same random numbers.
double row_value(const ormid_problem& p, double* error = nullptr) {
  ormid_context* c = ormid_context_create(21, nullptr);
  ormid_batch b;
  ormid_batch_init(&b);
  double value = 0, err = 0;
  int status = -1;
  b.rows = 1;
  // The limits go in as the batch's single row, while the matrix and the mean are read from the
  // problem.
  b.lower = p.lower;
  b.upper = p.upper;
  b.infinity = p.infinity;
  b.value = &value;
  b.error = &err;
  b.status = &status;
  // A non-fatal check: gtest's ASSERT cannot be used in a function that returns a value, and going
  // on lets the context be freed. After a failure the returned value is not meaningful.
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, nullptr), ORMID_OK);
  ormid_context_free(c);
  if (error) *error = err;
  return value;
}

// States one problem in two ways and expects identical results, which holds only if both reach the
// integrator with the same bits.
TEST(Standardization, CovarianceAndMeanEqualTheCorrelationForm) {
  const Fixture3 f;
  for (const int method : {ORMID_LATTICE, ORMID_KOROBOV, ORMID_SUBREGION, ORMID_SPHERICAL}) {
    // Only the lattice case is run as a normal problem; ORMID_KOROBOV, for one, refuses df 0.
    const double df = method == ORMID_LATTICE ? 0 : 6;
    const std::vector<double> cov = f.cov();
    ormid_problem general = problem_of(3, method, df);
    general.covariance = cov.data();
    general.mean = f.mean.data();
    general.lower = f.lower.data();
    general.upper = f.upper.data();
    // The correlation form with the limits standardized by hand, in the
    // arithmetic the reduction is documented to use.
    std::vector<double> corr(3), lo(3), up(3);
    double sd[3];
    // Taken from the covariance and not from f.d, so that any rounding in the squares enters both
    // forms alike.
    for (int i = 0; i < 3; ++i) sd[i] = std::sqrt(cov[i * 3 + i]);
    // One division by the product of the two deviations. Dividing twice could change the last bit
    // and break the exact comparison below.
    corr[0] = cov[1 * 3 + 0] / (sd[1] * sd[0]);
    corr[1] = cov[2 * 3 + 0] / (sd[2] * sd[0]);
    corr[2] = cov[2 * 3 + 1] / (sd[2] * sd[1]);
    for (int i = 0; i < 3; ++i) {
      // For the first variable this gives (-1 - 1) / 2 = -1, and the upper limit becomes (2.5 - 1)
      // / 2 = 0.75. The infinite upper limit of the third stays infinite.
      lo[i] = (f.lower[i] - f.mean[i]) / sd[i];
      up[i] = (f.upper[i] - f.mean[i]) / sd[i];
    }
    ormid_problem standard = problem_of(3, method, df);
    standard.correlation = corr.data();
    standard.lower = lo.data();
    standard.upper = up.data();
    double error = 0;
    const double a = row_value(general, &error);
    EXPECT_EQ(a, row_value(standard)) << "method " << method;
    // And close to the problem stated with the exact correlations.
    standard.correlation = f.r.data();
    // The exact correlations may differ from the computed ones in the last bits, so the two runs
    // can part ways; each may be off by its own error, hence twice the error.
    EXPECT_NEAR(a, row_value(standard), 2 * error + 1e-12) << "method " << method;
  }
}

TEST(Standardization, DiagonalCovarianceIsAProductOfIntervals) {
  const Fixture3 f;
  std::vector<double> cov(9, 0.0);
  double expected = 1;
  for (int i = 0; i < 3; ++i) {
    cov[i * 3 + i] = f.d[i] * f.d[i];
    // Without correlation the variables are independent and the intervals multiply. The first
    // factor is phi(0.75) - phi(-1); in the third the infinite limit gives phi = 1.
    expected *= phi((f.upper[i] - f.mean[i]) / f.d[i]) - phi((f.lower[i] - f.mean[i]) / f.d[i]);
  }
  ormid_problem p = problem_of(3);
  p.covariance = cov.data();
  p.mean = f.mean.data();
  p.lower = f.lower.data();
  p.upper = f.upper.data();
  double error = 0;
  const double value = row_value(p, &error);
  EXPECT_NEAR(value, expected, error + 1e-12);
}

TEST(Standardization, SingularButSemidefiniteMatricesAreAccepted) {
  // Perfectly correlated pair: P(X <= a, X <= b) = Phi(min(a, b)), also
  // when the covariance says so with unequal scales.
  const double lower[2] = {-HUGE_VAL, -HUGE_VAL};
  const double upper[2] = {0.3, 1.0};
  // Variances 1 and 4 with covariance 2 mean correlation 2 / (1 * 2) = 1. The standardized limits
  // are 0.3 and 1.0 / 2 = 0.5, so the first one decides.
  const double cov[4] = {1.0, 2.0, 2.0, 4.0};
  ormid_problem p = problem_of(2);
  p.covariance = cov;
  p.lower = lower;
  p.upper = upper;
  double error = 0;
  EXPECT_NEAR(row_value(p, &error), phi(0.3), 1e-10);
  // Symmetric within the documented tolerance: accepted.
  const double nearly[4] = {1.0, 0.5 + 1e-12, 0.5, 1.0};
  p.covariance = nearly;
  EXPECT_GT(row_value(p), 0.0);
}

TEST(Standardization, CodesDecideWhichLimitsAreRead) {
  const double lower[2] = {std::nan(""), -0.5};
  const double upper[2] = {std::nan(""), 0.5};
  // Code -1 leaves the first variable unbounded, so its NaN limits must not be looked at; code 2
  // uses both limits of the second.
  const int codes[2] = {-1, 2};
  ormid_problem p = problem_of(2);
  const double rho = 0.7;
  p.correlation = &rho;
  p.lower = lower;
  p.upper = upper;
  p.infinity = codes;
  // With the first variable free, the correlation drops out and the second variable's own interval
  // remains, about 0.383.
  EXPECT_NEAR(row_value(p), phi(0.5) - phi(-0.5), 1e-12);
}

TEST(Standardization, EmptyRectanglesAreZeroWithoutIntegration) {
  const double rho = 0.2;
  // Each list holds both lower limits, then both upper ones. The cases are reversed intervals, an
  // interval lying wholly at plus infinity, and upper limits at minus infinity.
  for (const auto& limits : {std::vector<double>{1.0, 0.0, 0.5, -1.0},
                             std::vector<double>{HUGE_VAL, 0.0, HUGE_VAL, 1.0},
                             std::vector<double>{-1.0, 0.0, -HUGE_VAL, -HUGE_VAL}}) {
    const double lower[2] = {limits[0], limits[1]};
    const double upper[2] = {limits[2], limits[3]};
    ormid_problem p = problem_of(2, ORMID_CRUDE, 3);
    p.correlation = &rho;
    p.lower = lower;
    p.upper = upper;
    ormid_context* c = ormid_context_create(0, nullptr);
    ormid_result r;
    ormid_result_init(&r);
    EXPECT_EQ(ormid_probability(c, &p, nullptr, &r), ORMID_OK);
    // Exact zeros and a met tolerance, although the method is a sampling one: the answer must not
    // be an estimate that happens to be small.
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.error, 0.0);
    EXPECT_EQ(r.status, ORMID_STATUS_MET);
    ormid_context_free(c);
  }
}

TEST(Context, CallsContinueTheStatesAndReseedingRepeatsThem) {
  const Fixture3 f;
  ormid_problem p = problem_of(3);
  p.correlation = f.r.data();
  p.lower = f.lower.data();
  p.upper = f.upper.data();
  ormid_context* c = ormid_context_create(42, nullptr);
  EXPECT_EQ(ormid_context_seed(c), 42u);
  ormid_result first, second, again;
  ormid_result_init(&first);
  ormid_result_init(&second);
  ormid_result_init(&again);
  // Default options, and the same problem both times, so a difference between the two values can
  // come only from the advanced random state.
  ASSERT_EQ(ormid_probability(c, &p, nullptr, &first), ORMID_OK);
  ASSERT_EQ(ormid_probability(c, &p, nullptr, &second), ORMID_OK);
  EXPECT_NE(first.value, second.value);
  // Both are estimates of one probability, so they may differ by at most the sum of their errors.
  EXPECT_NEAR(first.value, second.value, first.error + second.error);
  EXPECT_GT(first.evaluations, 0);
  EXPECT_EQ(first.seed, 42u);
  // Reseeding with the same number returns the context to its starting state, so the next result
  // must equal the first one exactly and not just within the error.
  ASSERT_EQ(ormid_context_reseed(c, 42), ORMID_OK);
  ASSERT_EQ(ormid_probability(c, &p, nullptr, &again), ORMID_OK);
  EXPECT_EQ(first.value, again.value);
  ormid_context_free(c);
  EXPECT_EQ(ormid_context_reseed(nullptr, 1), ORMID_ERR_NULL_ARGUMENT);
  // Freeing null must be accepted, as with free().
  ormid_context_free(nullptr);
}

TEST(Context, EvaluationsAreReportedWhereTheMethodCountsThem) {
  const Fixture3 f;
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = 5000;
  ormid_context* c = ormid_context_create(0, nullptr);
  for (const int method : {ORMID_LATTICE, ORMID_SPHERICAL, ORMID_CRUDE}) {
    ormid_problem p = problem_of(3, method, 4);
    p.correlation = f.r.data();
    p.lower = f.lower.data();
    p.upper = f.upper.data();
    ormid_result r;
    ormid_result_init(&r);
    ASSERT_EQ(ormid_probability(c, &p, &o, &r), ORMID_OK);
    if (method == ORMID_CRUDE) {
      // This method does not count its evaluations and reports -1, which must not be mistaken for
      // zero work.
      EXPECT_EQ(r.evaluations, -1);
    } else {
      EXPECT_GT(r.evaluations, 0) << method;
      // The count may exceed maxpts, but must stay within twice that number, here 10000.
      EXPECT_LE(r.evaluations, 2 * o.maxpts) << method;
    }
    // A problem answered in closed form spends nothing.
    const double whole_lower[3] = {-HUGE_VAL, -HUGE_VAL, -1.0};
    const double whole_upper[3] = {HUGE_VAL, HUGE_VAL, 1.0};
    p.lower = whole_lower;
    p.upper = whole_upper;
    ASSERT_EQ(ormid_probability(c, &p, &o, &r), ORMID_OK);
    // At most 0 covers both answers: 0 from the methods that count and -1 from the one that does
    // not.
    EXPECT_LE(r.evaluations, 0) << method;
  }
  ormid_context_free(c);
}

TEST(Context, MethodCapacities) {
  // The dimension cases in the error table below sit one past these limits (101, 21, 51), so a
  // changed capacity has to be changed there too.
  EXPECT_EQ(ormid_method_max_dimension(ORMID_LATTICE), 100);
  EXPECT_EQ(ormid_method_max_dimension(ORMID_CRUDE), 20);
  EXPECT_EQ(ormid_method_max_dimension(ORMID_KOROBOV), 20);
  EXPECT_EQ(ormid_method_max_dimension(ORMID_SUBREGION), 20);
  EXPECT_EQ(ormid_method_max_dimension(ORMID_SPHERICAL), 50);
  // An unknown method has capacity 0 and is not reported through an error code.
  EXPECT_EQ(ormid_method_max_dimension(5), 0);
}

// ---- Error codes -------------------------------------------------------

struct Inputs {
  // The defaults form a valid problem, so a case needs to change only what it tests. An empty
  // mean, cov or nc means that the pointer is left unset.
  int n = 3;
  int method = ORMID_LATTICE;
  double df = 0;
  std::vector<double> lower = {-1, -1, -1};
  std::vector<double> upper = {1, 1, 1};
  std::vector<double> mean;
  std::vector<double> cov;
  std::vector<double> corr = {0.5, 0.5, 0.5};
  std::vector<double> nc;
  ormid_options options;
  Inputs() { ormid_options_init(&options); }
};

// Runs one problem and returns its code, checking on the way that a failure also marks the result
// as invalid.
int code_of(const Inputs& in) {
  ormid_problem p = problem_of(in.n, in.method, in.df);
  std::vector<double> lower(in.lower), upper(in.upper);
  // Pads the arrays to the stated dimension, so that even a refused size has enough data behind
  // its pointers. For n = 101 the correlations grow from 3 to 101 * 100 / 2 = 5050. Arrays that
  // are already long enough stay as they are, also for n = 0.
  lower.resize(std::max<size_t>(lower.size(), in.n), -1.0);
  upper.resize(std::max<size_t>(upper.size(), in.n), 1.0);
  std::vector<double> corr(in.corr);
  corr.resize(std::max<size_t>(corr.size(), in.n * (in.n - 1) / 2), 0.0);
  p.lower = lower.data();
  p.upper = upper.data();
  // Set in every case, also beside a covariance. The covariance cases therefore expect the
  // covariance to be the matrix that is checked.
  p.correlation = corr.data();
  if (!in.mean.empty()) p.mean = in.mean.data();
  if (!in.cov.empty()) p.covariance = in.cov.data();
  if (!in.nc.empty()) p.noncentrality = in.nc.data();
  ormid_context* c = ormid_context_create(0, nullptr);
  ormid_result r;
  ormid_result_init(&r);
  // A value that is neither NaN nor a probability, so the NaN found after a failure must have been
  // written by the call.
  r.value = 5;
  const int code = ormid_probability(c, &p, &in.options, &r);
  if (code != ORMID_OK) {
    EXPECT_TRUE(std::isnan(r.value));
    EXPECT_EQ(r.status, ORMID_STATUS_INVALID_ROW);
  }
  ormid_context_free(c);
  return code;
}

// Stored by rows, so for n = 3 the variances are elements 0, 4 and 8, and elements 1 and 3 mirror
// each other; the covariance cases rely on these positions.
std::vector<double> identity_cov(int n) {
  std::vector<double> c(n * n, 0.0);
  for (int i = 0; i < n; ++i) c[i * n + i] = 1.0;
  return c;
}

TEST(ErrorCodes, EveryProblemCheckHasItsCode) {
  struct Case {
    const char* what;
    int expected;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Inputs&);
  };
  // The correlations 0.9, 0.9, -0.9 are each allowed but not together: the determinant is 1 - 3 *
  // 0.81 - 2 * 0.729 = -2.888. In the slight case, 1, 1 and 1 - 1e-6, it is only -1e-12, yet the
  // matrix must still be refused. Keep one defect per case, since two would make the expected code
  // depend on the order of the checks.
  const Case cases[] = {
      {"valid", ORMID_OK, [](Inputs&) {}},
      {"unknown method", ORMID_ERR_METHOD, [](Inputs& in) { in.method = 5; }},
      {"dimension 0", ORMID_ERR_DIMENSION, [](Inputs& in) { in.n = 0; }},
      {"lattice 101", ORMID_ERR_DIMENSION, [](Inputs& in) { in.n = 101; }},
      {"crude 21", ORMID_ERR_DIMENSION, [](Inputs& in) { in.n = 21; in.method = ORMID_CRUDE; in.df = 3; }},
      {"subregion 21", ORMID_ERR_DIMENSION, [](Inputs& in) { in.n = 21; in.method = ORMID_SUBREGION; in.df = 3; }},
      {"spherical 51", ORMID_ERR_DIMENSION, [](Inputs& in) { in.n = 51; in.method = ORMID_SPHERICAL; in.df = 3; }},
      {"df negative", ORMID_ERR_DEGREES_OF_FREEDOM, [](Inputs& in) { in.df = -1; }},
      {"df fraction", ORMID_ERR_DEGREES_OF_FREEDOM, [](Inputs& in) { in.df = 2.5; }},
      {"df NaN", ORMID_ERR_DEGREES_OF_FREEDOM, [](Inputs& in) { in.df = std::nan(""); }},
      {"df too large", ORMID_ERR_DEGREES_OF_FREEDOM, [](Inputs& in) { in.df = 100001; }},
      {"normal korobov", ORMID_ERR_DEGREES_OF_FREEDOM, [](Inputs& in) { in.method = ORMID_KOROBOV; }},
      {"df +inf is normal", ORMID_OK, [](Inputs& in) { in.df = HUGE_VAL; }},
      {"NaN lower", ORMID_ERR_NAN_LIMIT, [](Inputs& in) { in.lower[1] = std::nan(""); }},
      {"NaN upper", ORMID_ERR_NAN_LIMIT, [](Inputs& in) { in.upper[2] = std::nan(""); }},
      {"infinite mean", ORMID_ERR_MEAN, [](Inputs& in) { in.mean = {0, -HUGE_VAL, 0}; }},
      {"NaN mean", ORMID_ERR_MEAN, [](Inputs& in) { in.mean = {std::nan(""), 0, 0}; }},
      {"NaN covariance", ORMID_ERR_MATRIX_NOT_FINITE, [](Inputs& in) { in.cov = identity_cov(3); in.cov[5] = std::nan(""); }},
      {"infinite variance", ORMID_ERR_MATRIX_NOT_FINITE, [](Inputs& in) { in.cov = identity_cov(3); in.cov[0] = HUGE_VAL; }},
      {"zero variance", ORMID_ERR_ZERO_VARIANCE, [](Inputs& in) { in.cov = identity_cov(3); in.cov[4] = 0; }},
      {"negative variance", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.cov = identity_cov(3); in.cov[8] = -1; }},
      {"not symmetric", ORMID_ERR_NOT_SYMMETRIC, [](Inputs& in) { in.cov = identity_cov(3); in.cov[1] = 0.5; in.cov[3] = 0.4; }},
      {"covariance not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.cov = {1, 2, 0, 2, 1, 0, 0, 0, 1}; }},
      {"correlation above 1", ORMID_ERR_CORRELATION, [](Inputs& in) { in.corr[1] = 1.5; }},
      {"correlation NaN", ORMID_ERR_CORRELATION, [](Inputs& in) { in.corr[0] = std::nan(""); }},
      {"lattice not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {0.9, 0.9, -0.9}; }},
      {"crude not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {0.9, 0.9, -0.9}; in.method = ORMID_CRUDE; in.df = 4; }},
      {"korobov not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {0.9, 0.9, -0.9}; in.method = ORMID_KOROBOV; in.df = 4; }},
      {"subregion not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {0.9, 0.9, -0.9}; in.method = ORMID_SUBREGION; in.df = 4; }},
      {"spherical not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {0.9, 0.9, -0.9}; in.method = ORMID_SPHERICAL; in.df = 4; }},
      {"slightly not PSD", ORMID_ERR_NOT_PSD, [](Inputs& in) { in.corr = {1.0, 1.0, 1.0 - 1e-6}; }},
      {"noncentral crude", ORMID_ERR_NONCENTRALITY, [](Inputs& in) { in.nc = {0, 0, 0}; in.method = ORMID_CRUDE; in.df = 3; }},
      {"noncentral NaN", ORMID_ERR_NONCENTRALITY, [](Inputs& in) { in.nc = {0, std::nan(""), 0}; in.df = 3; }},
      {"maxpts 0", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.maxpts = 0; }},
      {"abseps negative", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.abseps = -1e-3; }},
      {"releps NaN", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.releps = std::nan(""); }},
      {"threads negative", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.threads = -2; }},
      {"progress interval 0", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.progress_interval = 0; }},
      {"options too small", ORMID_ERR_STRUCT_SIZE, [](Inputs& in) { in.options.struct_size = 8; }},
      {"error rule unknown", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.error_rule = 2; }},
      {"error rule negative", ORMID_ERR_OPTIONS, [](Inputs& in) { in.options.error_rule = -1; }},
      {"error rule library", ORMID_OK, [](Inputs& in) { in.options.error_rule = ORMID_ERROR_RULE_LIBRARY; }},
      // A struct of the first version ends before error_rule: whatever lies
      // beyond it is not read, and the honest default applies.
      {"options of the first version", ORMID_OK, [](Inputs& in) { in.options.struct_size = offsetof(ormid_options, error_rule); in.options.error_rule = 7; }},
      {"subregion budget", ORMID_ERR_BUDGET, [](Inputs& in) { in.method = ORMID_SUBREGION; in.df = 3; in.options.maxpts = 5; }},
      {"huge maxpts clamps", ORMID_OK, [](Inputs& in) { in.options.maxpts = INT64_MAX; in.options.abseps = 1e-3; }},
  };
  for (const Case& c : cases) {
    // New inputs for each case, so no change carries over to the next one.
    Inputs in;
    c.change(in);
    EXPECT_EQ(code_of(in), c.expected) << c.what;
  }
}

TEST(ErrorCodes, NullAndSizeChecks) {
  ormid_context* c = ormid_context_create(0, nullptr);
  // One variable needs no correlation, so this problem is complete without a matrix.
  ormid_problem p = problem_of(1);
  ormid_result r;
  ormid_result_init(&r);
  EXPECT_EQ(ormid_probability(nullptr, &p, nullptr, &r), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_probability(c, nullptr, nullptr, &r), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_probability(c, &p, nullptr, nullptr), ORMID_ERR_NULL_ARGUMENT);
  p.struct_size = 4;
  EXPECT_EQ(ormid_probability(c, &p, nullptr, &r), ORMID_ERR_STRUCT_SIZE);
  // The size is put back so that the next failure can come only from the result struct.
  p.struct_size = sizeof p;
  r.struct_size = 0;
  EXPECT_EQ(ormid_probability(c, &p, nullptr, &r), ORMID_ERR_STRUCT_SIZE);
  // No limits at all: the whole space.
  ormid_result_init(&r);
  EXPECT_EQ(ormid_probability(c, &p, nullptr, &r), ORMID_OK);
  // Exactly 1, with no rounding allowed, since nothing has to be integrated.
  EXPECT_EQ(r.value, 1.0);
  ormid_context_free(c);
  // Starts at a value other than ORMID_OK, so the check shows that creation reports success
  // through the pointer.
  int error = -1;
  ormid_context* d = ormid_context_create(3, &error);
  EXPECT_EQ(error, ORMID_OK);
  ormid_context_free(d);
}

}  // namespace
