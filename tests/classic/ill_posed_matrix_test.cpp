// Correlation matrices that are not positive semidefinite, and matrices that
// are singular (a variable an exact linear function of the others), given
// to each of the four classic methods.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "four_methods.h"
#include "mvt/classic/t_functions.h"
#include "product_correlation_reference.h"

namespace {

using ormid::classic::t_cdf;
using ormid_test::ClassicMethod;
using ormid_test::FourMethods;
using ormid_test::kClassicMethods;
using ormid_test::method_name;

struct Problem {
  const char* what;
  int n, nu;
  std::vector<double> lower, upper;
  std::vector<int> infi;
  std::vector<double> corr;
};

TEST(IllPosedMatrix, NotPositiveSemidefiniteGivesStatusThree) {
  const std::vector<Problem> problems = {
      {"indefinite 3x3", 3, 3, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.9, 0.9, -0.9}},
      {"finite limits", 3, 5, {-1, -2, -1}, {1, 0.5, 2}, {2, 2, 2}, {0.9, 0.9, -0.9}},
      // Zero conditional variances left, but a covariance between them.
      {"two copies of one variable, uncorrelated", 3, 3, {0, 0, 0}, {1, 1, 1}, {0, 0, 0},
       {1, 1, 0}},
      {"correlation above 1", 2, 4, {0, 0}, {1, 1}, {0, 0}, {1.5}},
      {"correlation not a number", 2, 4, {0, 0}, {1, 1}, {0, 0}, {NAN}},
      {"indefinite 4x4", 4, 2, {-1, -1, -1, -1}, {1, 1, 1, 1}, {2, 2, 2, 2},
       {0.8, 0.8, 0.8, -0.5, 0.8, 0.8}},
  };
  FourMethods methods;
  for (ClassicMethod m : kClassicMethods) {
    for (const Problem& p : problems) {
      const auto o =
          methods.solve(m, p.n, p.nu, p.lower, p.upper, p.infi, p.corr, 100000, 1e-4, 0);
      EXPECT_EQ(o.status, 3) << method_name(m) << ": " << p.what;
      EXPECT_EQ(o.value, 0.0) << method_name(m) << ": " << p.what;
      EXPECT_EQ(o.errest, 1.0) << method_name(m) << ": " << p.what;
    }
  }
}

TEST(IllPosedMatrix, CorrelationsOfDroppedVariablesAreNotChecked) {
  // Variable 3 has both limits infinite; only the 2x2 block of the others
  // (correlation 1/2) matters: P(X1 <= 0, X2 <= 0) = 1/3.
  FourMethods methods;
  for (ClassicMethod m : kClassicMethods) {
    const auto o = methods.solve(m, 3, 4, {0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0.5, 0.9, -0.9},
                                 1000000, 1e-3, 0);
    EXPECT_EQ(o.status, 0) << method_name(m);
    EXPECT_NEAR(o.value, 1.0 / 3, o.errest + 1e-12) << method_name(m);
  }
}

// Singular problems and the regular problems they equal once each dependent
// variable's limits are joined to those of the variable it copies.
struct SingularCase {
  Problem problem;
  double probability;
};

std::vector<SingularCase> singular_cases() {
  const double s = sqrt(0.3);
  auto bivariate = [s](int nu, double a1, double b1, double a2, double b2) {
    return ormid_test::product_t_probability({nu, {s, s}, {a1, a2}, {b1, b2}, {2, 2}});
  };
  return {
      // X2 = X1.
      {{"orthant, correlation 1", 2, 3, {0, 0}, {0, 0}, {0, 0}, {1.0}}, 0.5},
      {{"intervals, correlation 1", 2, 3, {-1, -0.5}, {1, 2}, {2, 2}, {1.0}},
       t_cdf(3, 1) - t_cdf(3, -0.5)},
      // X2 = -X1: -0.5 < X2 < 2 is -2 < X1 < 0.5.
      {{"intervals, correlation -1", 2, 3, {-1, -0.5}, {1, 2}, {2, 2}, {-1.0}},
       t_cdf(3, 0.5) - t_cdf(3, -1)},
      // X2 = -X1: X1 <= 0 and X2 <= 0 leave only X1 = 0.
      {{"one-sided limits, correlation -1", 2, 1, {0, 0}, {0, 0}, {0, 0}, {-1.0}}, 0.0},
      {{"one-sided limits, correlation -1, more room", 2, 1, {0, 0}, {1, 1}, {0, 0}, {-1.0}},
       t_cdf(1, 1) - t_cdf(1, -1)},
      // X2 = X1, corr(X1, X3) = 0.3: the bivariate problem of X1 in
      // (-0.5, 1) and X3 in (-2, 2).
      {{"a copy and a third variable", 3, 3, {-1, -0.5, -2}, {1, 2, 2}, {2, 2, 2},
        {1.0, 0.3, 0.3}},
       bivariate(3, -0.5, 1, -2, 2)},
      // X2 = -X1 with X2 <= 0.5 means X1 >= -0.5.
      {{"a negated copy with one limit", 3, 5, {-1, 0, -2}, {1, 0.5, 2}, {2, 0, 2},
        {-1.0, 0.3, -0.3}},
       bivariate(5, -0.5, 1, -2, 2)},
      // X2 = X1 and X4 = X3.
      {{"two copies", 4, 4, {-1, -0.5, -2, 0}, {1, 2, 2, 1.5}, {2, 2, 2, 0},
        {1.0, 0.3, 0.3, 0.3, 0.3, 1.0}},
       bivariate(4, -0.5, 1, -2, 1.5)},
  };
}

TEST(IllPosedMatrix, SingularMatrixGivesTheProbabilityOfTheJoinedProblem) {
  FourMethods methods;
  for (ClassicMethod m : kClassicMethods) {
    // The spherical method's budget counts directions.
    const double tolerance = m == ClassicMethod::kSpherical ? 1e-3 : 1e-4;
    for (const SingularCase& c : singular_cases()) {
      const Problem& p = c.problem;
      const auto o =
          methods.solve(m, p.n, p.nu, p.lower, p.upper, p.infi, p.corr, 2000000, tolerance, 0);
      EXPECT_EQ(o.status, 0) << method_name(m) << ": " << p.what;
      EXPECT_LE(o.errest, tolerance) << method_name(m) << ": " << p.what;
      EXPECT_NEAR(o.value, c.probability, o.errest + 1e-12) << method_name(m) << ": " << p.what;
    }
  }
}

}  // namespace
