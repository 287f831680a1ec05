// Equicoordinate quantiles against critical values computed independently
// (one- and two-dimensional integrals over the common factor and the chi
// scale, reference/equicorrelated_quantiles.py), and their properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ormid/ormid.h"

namespace {

// Rows come from the included table by position, so the order of these fields is the column order
// of that table. tail and nu go straight to the tail argument and to the problem's df.
struct Reference {
  int n;
  double rho;
  int nu;
  int tail;
  double p;
  double q;
};

const Reference kReferences[] = {
#include "reference/equicorrelated_quantiles.inc"
};

// Packed off-diagonal part of the matrix, one entry per pair of variables: n = 5 gives 10 entries.
// All are equal, so their order does not matter here.
std::vector<double> equicorrelation(int n, double rho) {
  return std::vector<double>(n * (n - 1) / 2, rho);
}

ormid_options tight() {
  ormid_options o;
  ormid_options_init(&o);
  o.abseps = 5e-5;
  // Enough for the default rule, which confirms each estimate by a further
  // pass, to meet 5e-5 in eight variables.
  o.maxpts = 8000000;
  return o;
}

// Keeps the return code beside the result, so that a test can first assert that the call was
// accepted and only then read the status and the numbers.
struct Quantile {
  int code;
  ormid_quantile_result r;
};

// Initialises the result before the call. Note the argument order: tolerance comes last here so
// that it can default to 0, whereas ormid_quantile takes it before the options.
Quantile quantile(ormid_context* c, const ormid_problem& problem, double p, int tail,
                  const ormid_options& o, double tolerance = 0) {
  Quantile q;
  ormid_quantile_result_init(&q.r);
  q.code = ormid_quantile(c, &problem, p, tail, tolerance, &o, &q.r);
  return q;
}

TEST(Quantile, MatchesIndependentCriticalValues) {
  ormid_context* c = ormid_context_create(0, nullptr);
  // The honest rule's error also holds an independent check of the
  // probability at the root, so it is somewhat wider.
  for (const int rule : {ORMID_ERROR_RULE_LIBRARY, ORMID_ERROR_RULE_HONEST})
  for (const Reference& ref : kReferences) {
    // Built anew for each reference, so the error rule set below does not carry over into the
    // other passes.
    ormid_options o = tight();
    o.error_rule = rule;
    const double sharpness = rule == ORMID_ERROR_RULE_LIBRARY ? 2e-3 : 4e-3;
    // The problem holds only a pointer to these entries, so the vector must live until the call
    // has returned.
    const std::vector<double> corr = equicorrelation(ref.n, ref.rho);
    ormid_problem problem;
    ormid_problem_init(&problem);
    problem.dimension = ref.n;
    problem.correlation = corr.data();
    problem.df = ref.nu;
    const Quantile q = quantile(c, problem, ref.p, ref.tail, o);
    ASSERT_EQ(q.code, ORMID_OK) << ormid_strerror(q.code);
    EXPECT_EQ(q.r.status, ORMID_STATUS_MET)
        << "n " << ref.n << " rho " << ref.rho << " nu " << ref.nu << " p " << ref.p;
    // The next check uses the reported error as its own tolerance. Without this bound a result
    // with a huge error would pass it.
    EXPECT_LT(q.r.error, sharpness) << "n " << ref.n;
    EXPECT_NEAR(q.r.quantile, ref.q, q.r.error) << "n " << ref.n << " nu " << ref.nu;
    // The same root checked on the probability scale, where the error is reported separately from
    // the error in q.
    EXPECT_NEAR(q.r.probability, ref.p, q.r.probability_error + 1e-5);
  }
  ormid_context_free(c);
}

TEST(Quantile, UpperTailAndLocationScaleFollowTheLowerTail) {
  // P(X_i > q, all i) = p is -q of the lower tail (symmetry); with a common
  // mean mu and scale sigma (covariance sigma^2 R) q becomes mu + sigma q.
  const Reference& ref = kReferences[0];
  // The test leaves df at its initial value and negates or scales ref.q directly, so the first row
  // of the table has to be a lower-tail one with that same df.
  const int n = ref.n;
  const std::vector<double> corr = equicorrelation(n, ref.rho);
  ormid_context* c = ormid_context_create(7, nullptr);
  const ormid_options o = tight();
  ormid_problem problem;
  ormid_problem_init(&problem);
  problem.dimension = n;
  problem.correlation = corr.data();
  const Quantile upper = quantile(c, problem, ref.p, ORMID_TAIL_UPPER, o);
  ASSERT_EQ(upper.code, ORMID_OK);
  EXPECT_NEAR(upper.r.quantile, -ref.q, upper.r.error);

  const double mu = 1.5;
  const double sigma = 2.5;
  std::vector<double> mean(n, mu);
  // A full n by n matrix, unlike the packed correlations. With sigma = 2.5 the diagonal is 6.25,
  // and rho = 0.5 would give 3.125 off it.
  std::vector<double> cov(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) cov[i * n + j] = sigma * sigma * (i == j ? 1.0 : ref.rho);
  // The problem is reused from the upper-tail call. Clearing the pointer leaves the covariance as
  // its only matrix.
  problem.correlation = nullptr;
  problem.covariance = cov.data();
  problem.mean = mean.data();
  const Quantile scaled = quantile(c, problem, ref.p, ORMID_TAIL_LOWER, o);
  ASSERT_EQ(scaled.code, ORMID_OK);
  // The reported error is in the units of the scaled variable. For q = 2 the expected root would
  // be 1.5 + 2.5 * 2 = 6.5.
  EXPECT_NEAR(scaled.r.quantile, mu + sigma * ref.q, scaled.r.error);
  ormid_context_free(c);
}

TEST(Quantile, CommonRandomNumbersMakeItReproducibleAndMonotone) {
  const int n = 5;
  const std::vector<double> corr = equicorrelation(n, 0.4);
  ormid_problem problem;
  ormid_problem_init(&problem);
  problem.dimension = n;
  problem.correlation = corr.data();
  problem.df = 8;
  ormid_options o;
  ormid_options_init(&o);
  ormid_context* c = ormid_context_create(99, nullptr);
  const Quantile a = quantile(c, problem, 0.9, ORMID_TAIL_BOTH, o);
  // Same context and arguments as the call before, so the first call must leave nothing behind
  // that changes the second.
  const Quantile b = quantile(c, problem, 0.9, ORMID_TAIL_BOTH, o);
  ASSERT_EQ(a.code, ORMID_OK);
  EXPECT_EQ(std::memcmp(&a.r.quantile, &b.r.quantile, sizeof(double)), 0);
  EXPECT_EQ(a.r.seed, 99u);
  // With both tails the probability of the interval from -q to q is 0 at q = 0, so even the
  // smallest p must give a quantile above 0. The list of p has to stay ascending for the
  // comparison with the previous root.
  double last = 0;
  for (const double p : {0.5, 0.8, 0.9, 0.95, 0.99}) {
    const Quantile q = quantile(c, problem, p, ORMID_TAIL_BOTH, o);
    ASSERT_EQ(q.code, ORMID_OK);
    EXPECT_GT(q.r.quantile, last) << p;
    last = q.r.quantile;
  }
  // A requested tolerance on q is honoured.
  const Quantile fine = quantile(c, problem, 0.9, ORMID_TAIL_BOTH, o, 1e-9);
  ASSERT_EQ(fine.code, ORMID_OK);
  EXPECT_NEAR(fine.r.quantile, a.r.quantile, 2 * a.r.error);
  ormid_context_free(c);
}

TEST(Quantile, RefusesWhatHasNoQuantile) {
  ormid_context* c = ormid_context_create(0, nullptr);
  ormid_problem problem;
  ormid_problem_init(&problem);
  problem.dimension = 2;
  const double rho = 0.3;
  // Two variables have a single correlation, so the address of one double serves as the whole
  // array.
  problem.correlation = &rho;
  ormid_options o;
  ormid_options_init(&o);
  ormid_quantile_result r;
  ormid_quantile_result_init(&r);
  // Only p strictly between 0 and 1 has a finite root. NaN is listed because it fails every
  // ordered comparison and would slip through a plain test for p <= 0 or p >= 1.
  for (const double p : {0.0, 1.0, -0.5, 2.0, std::nan("")})
    EXPECT_EQ(ormid_quantile(c, &problem, p, ORMID_TAIL_LOWER, 0, &o, &r), ORMID_ERR_PROBABILITY);
  EXPECT_EQ(ormid_quantile(c, &problem, 0.9, 7, 0, &o, &r), ORMID_ERR_TAIL);
  EXPECT_EQ(ormid_quantile(c, &problem, 0.9, ORMID_TAIL_LOWER, -1, &o, &r), ORMID_ERR_OPTIONS);
  // After all these refusals the quantile must still be NaN, so a caller who ignores the code does
  // not pick up a plausible number.
  EXPECT_TRUE(std::isnan(r.quantile));
  ormid_context_free(c);
}

}  // namespace
