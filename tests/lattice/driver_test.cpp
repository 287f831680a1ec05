// The lattice driver and mvtdst_ through the exports of libormid-mvt2: the
// status table, pass schedule, budgets, continuation and the handling of
// input outside the convention.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lattice_host.h"
#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "mvt/lattice/lattice_tables.h"
#include "reference_math.h"

namespace {

using ormid_test::LatticeHost;
using ormid_test::LatticeResult;

const LatticeHost& host() {
  static const LatticeHost h(ormid_test::kMvt2Path);
  return h;
}

// Evaluations used after each pass with 8 replicates: 16 * (31 + 47 + ...).
std::vector<int> pass_totals() {
  std::vector<int> totals;
  int sum = 0;
  for (int i = 0; i < ormid::lattice::kLatticeSizeCount; ++i) {
    sum += 16 * ormid::lattice::kLatticeSizes[i];
    totals.push_back(sum);
  }
  return totals;
}

TEST(LatticeDriver, LibraryIsLoaded) { ASSERT_TRUE(host().ok()); }

TEST(LatticeDriver, DimensionOutOfRange) {
  for (int n : {0, 101, -3}) {
    *host().ptblck = 77;
    const LatticeResult r = host().solve(n, 0, {}, {}, {}, {}, 10000, 1e-3, 0);
    EXPECT_EQ(r.value, 0.0) << n;
    EXPECT_EQ(r.errest, 1.0) << n;
    EXPECT_EQ(r.status, 2) << n;
    EXPECT_EQ(r.evaluations, 0) << n;
  }
}

TEST(LatticeDriver, StatusTableWithoutIntegration) {
  // No finite limit; closed forms of one and two variables; indefinite.
  *host().ptblck = 77;
  LatticeResult r = host().solve(4, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1, -1, -1, -1}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 1000, 1e-3, 0);
  EXPECT_EQ(r.value, 1.0);
  EXPECT_EQ(r.errest, 0.0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.evaluations, 0);
  r = host().solve(3, 0, {0, -1.96, 0}, {0, 1.96, 0}, {-1, 2, -1}, {0.5, 0.5, 0.5}, 1000, 1e-3, 0);
  EXPECT_NEAR(r.value, 0.950004209703559, 1e-14);
  EXPECT_EQ(r.errest, 2e-16);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.evaluations, 0);
  r = host().solve(2, 3, {-1, -1}, {1, 2}, {2, 2}, {0.3}, 1000, 1e-3, 0);
  EXPECT_EQ(r.errest, 1e-15);
  EXPECT_EQ(r.status, 0);
  r = host().solve(3, 0, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, {0.9, 0.9, -0.9}, 1000, 1e-3, 0);
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(r.errest, 1.0);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.evaluations, 0);
}

TEST(LatticeDriver, OrthantConvergesOnAPassTotal) {
  const std::vector<int> totals = pass_totals();
  EXPECT_EQ(totals[0], 496);
  EXPECT_EQ(totals[1], 1248);
  EXPECT_EQ(totals[2], 2416);
  for (int repeat = 0; repeat < 3; ++repeat) {
    const LatticeResult r = host().solve(3, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, 1000000, 1e-4, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_LE(r.errest, 1e-4);
    EXPECT_NEAR(r.value, 0.25, 3 * r.errest);
    EXPECT_NE(std::find(totals.begin(), totals.end(), r.evaluations), totals.end()) << r.evaluations;
  }
}

TEST(LatticeDriver, BudgetIsComparedBetweenPasses) {
  struct Case {
    int maxevl, evaluations;
  };
  for (const Case c : {Case{100, 496}, Case{-5, 496}, Case{1247, 496}, Case{1248, 1248}, Case{2415, 1248}, Case{2416, 2416}}) {
    const LatticeResult r = host().solve(3, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, c.maxevl, 1e-14, 0);
    EXPECT_EQ(r.status, 1) << c.maxevl;
    EXPECT_EQ(r.evaluations, c.evaluations) << c.maxevl;
    EXPECT_NEAR(r.value, 0.25, 3 * r.errest);
  }
}

TEST(LatticeDriver, DependentRowJoinsTheConstraint) {
  // X1 = X2 (correlation 1), X3 correlated 0.3 with both: the probability is
  // the bivariate one of -0.5 < X1 < 1 and -2 < X3 < 2.
  const double lo[2] = {-0.5, -2}, up[2] = {1, 2};
  const int codes[2] = {2, 2};
  const double expected = ormid::bvn_rectangle(lo, up, codes, 0.3);
  const LatticeResult r = host().solve(3, 0, {-1, -0.5, -2}, {1, 2, 2}, {2, 2, 2}, {1.0, 0.3, 0.3}, 100000, 1e-6, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.value, expected, 3 * r.errest + 1e-15);
  // The same with t: the closed form is skipped only for non-central t, so
  // compare a central t pair joined into one row with its closed form.
  const LatticeResult t = host().solve(2, 4, {-1, 0}, {1, 2}, {2, 2}, {1.0}, 1000, 1e-6, 0);
  EXPECT_NEAR(t.value, ormid::student_cdf(4, 1) - ormid::student_cdf(4, 0), 1e-15);
  EXPECT_EQ(t.errest, 2e-16);
}

// Integrands for mvkbrv_.
int constant_integrand(int*, double*, int* nfun, double* f) {
  for (int k = 0; k < *nfun; ++k) f[k] = 0.7;
  return 0;
}
int product_integrand(int* dim, double* x, int* nfun, double* f) {
  // prod 3 (1 - 2x)^2 and twice that; both integrate to 1 (and 2).
  double p = 1;
  for (int j = 0; j < *dim; ++j) p *= 3 * (1 - 2 * x[j]) * (1 - 2 * x[j]);
  for (int k = 0; k < *nfun; ++k) f[k] = (k + 1) * p;
  return 0;
}
int nan_integrand(int*, double*, int* nfun, double* f) {
  for (int k = 0; k < *nfun; ++k) f[k] = std::numeric_limits<double>::quiet_NaN();
  return 0;
}

struct Kbrv {
  double value[3] = {0, 0, 0};
  double errest = -1;
  int status = -1, evals = 0;
};

Kbrv kbrv(int dim, int evals, int maxevl, int nfun, ormid_lattice_integrand f, double epsabs,
          Kbrv previous = {}) {
  Kbrv r = previous;
  r.evals = evals;
  double epsrel = 0;
  host().mvkbrv(&dim, &r.evals, &maxevl, &nfun, f, &epsabs, &epsrel, &r.errest, r.value, &r.status);
  return r;
}

TEST(LatticeDriver, ConstantIntegrandStopsAfterTheFirstPass) {
  for (int dim : {1, 5, 100}) {
    const Kbrv r = kbrv(dim, 0, 100000, 1, constant_integrand, 0.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errest, 0.0);
    EXPECT_EQ(r.evals, 496);
    EXPECT_DOUBLE_EQ(r.value[0], 0.7);
  }
}

TEST(LatticeDriver, SeveralIntegrandsAndContinuation) {
  // Three integrands; the error belongs to the one with the largest value.
  Kbrv r = kbrv(4, 0, 2416, 3, product_integrand, 1e-14);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.evals, 2416);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.value[k], k + 1, 3 * r.errest * (k + 1) / 3);
  // Continuing runs the next size (113: 16 * 113 = 1808 evaluations) from
  // the running estimate.
  const Kbrv c = kbrv(4, -1, 1808, 3, product_integrand, 1e-14, r);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.evals, 1808);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.value[k], k + 1, 3 * c.errest * (k + 1) / 3);
  EXPECT_LT(c.errest, r.errest);
  // A large evals starts at the first size whose pass exceeds it.
  const Kbrv big = kbrv(2, 2 * 8 * 397, 1, 1, product_integrand, 1e-14);
  EXPECT_EQ(big.evals, 16 * 593);
}

TEST(LatticeDriver, NotANumberNeverConverges) {
  const Kbrv r = kbrv(3, 0, 100000, 2, nan_integrand, 1e-3);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.evals, 496) << "a result that is not a number ends the integration";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A limit that is not a number: closed form and lattice rule.
  LatticeResult one = host().solve(1, 0, {nan}, {1}, {2}, {}, 10000, 1e-3, 0);
  EXPECT_NE(one.status, 0);
  LatticeResult many = host().solve(3, 0, {nan, -1, -1}, {1, 1, 1}, {2, 2, 2}, {0.2, 0.2, 0.2}, 10000, 1e-3, 0);
  if (std::isnan(many.value) || std::isnan(many.errest)) {
    EXPECT_NE(many.status, 0);
  }
  LatticeResult t = host().solve(3, 5, {-1, -1, -1}, {1, nan, 1}, {2, 2, 2}, {0.2, 0.2, 0.2}, 10000, 1e-3, 0);
  if (std::isnan(t.value) || std::isnan(t.errest)) {
    EXPECT_NE(t.status, 0);
  }
}

TEST(LatticeDriver, OutOfRangeArgumentsOfTheDriver) {
  for (int dim : {0, 101}) {
    const Kbrv r = kbrv(dim, 0, 1000, 1, constant_integrand, 1e-3);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.evals, 0);
  }
  for (int nfun : {0, 5001}) {
    int dim = 2, evals = 0, maxevl = 1000;
    double epsabs = 1e-3, epsrel = 0, errest, value[1] = {0};
    int status;
    host().mvkbrv(&dim, &evals, &maxevl, &nfun, constant_integrand, &epsabs, &epsrel, &errest, value, &status);
    EXPECT_EQ(status, 2);
  }
}

TEST(LatticeDriver, InputOutsideTheConvention) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Infinite limits under code 2 act as infinite.
  LatticeResult r = host().solve(3, 0, {-inf, 0, 0}, {inf, inf, inf}, {2, 1, 1}, {0.5, 0.5, 0.5}, 100000, 1e-5, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.value, 1.0 / 3.0, 3 * r.errest);  // P(X2 > 0, X3 > 0), correlation 0.5
  // Codes above 2 mean 2.
  r = host().solve(1, 0, {-1}, {0.5}, {3}, {}, 1000, 1e-3, 0);
  EXPECT_DOUBLE_EQ(r.value, ormid::normal_cdf(0.5) - ormid::normal_cdf(-1));
  r = host().solve(3, 0, {-1, -1, -1}, {1, 1, 1}, {7, 2, 1000}, {0.3, 0.3, 0.3}, 100000, 1e-5, 0);
  const LatticeResult two = host().solve(3, 0, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, {0.3, 0.3, 0.3}, 100000, 1e-5, 0);
  EXPECT_NEAR(r.value, two.value, 3 * (r.errest + two.errest));
  // One reversed interval under code 2: probability 0, in the closed form
  // and in the lattice rule alike.
  r = host().solve(1, 0, {1}, {-1}, {2}, {}, 1000, 1e-3, 0);
  EXPECT_EQ(r.value, 0.0);
  r = host().solve(3, 0, {1, -1, -1}, {-1, 1, 1}, {2, 2, 2}, {0.3, 0.3, 0.3}, 10000, 1e-3, 0);
  EXPECT_EQ(r.value, 0.0);
  // Correlations outside [-1, 1] or not numbers: some status, no crash, and
  // a value that is not a number is never reported as converged.
  for (double c : {1.5, -3.0, 1e300, nan, inf}) {
    r = host().solve(4, 0, {-1, -1, -1, -1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {c, 0.2, c, 0.1, 0.3, c}, 20000, 1e-3, 0);
    EXPECT_GE(r.status, 0) << c;
    EXPECT_LE(r.status, 3) << c;
    if (std::isnan(r.value) || std::isnan(r.errest)) {
      EXPECT_NE(r.status, 0) << c;
    }
  }
  // Degrees of freedom beyond 100000 are out of range (the t integrand
  // would cost O(nu) per point); 100000 itself is still solved.
  for (int nu : {100001, 2147483647}) {
    r = host().solve(3, nu, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, {0.3, 0.3, 0.3}, 100000, 1e-5, 0);
    EXPECT_EQ(r.status, 2) << nu;
    EXPECT_EQ(r.value, 0.0) << nu;
    EXPECT_EQ(r.errest, 1.0) << nu;
  }
  r = host().solve(3, 100000, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, {0.3, 0.3, 0.3}, 20000, 1e-4, 0);
  EXPECT_LE(r.status, 1);
  EXPECT_NEAR(r.value, two.value, 3 * (r.errest + two.errest) + 1e-4);
}

}  // namespace
