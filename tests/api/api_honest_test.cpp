// The honest error rule of libormid: one- and two-variable problems and the
// distribution functions against committed high-precision values far into
// the tails (every method routes them alike), errors that cover the actual
// error, and the tolerance rule "status 0 only when error <= max(abseps,
// releps |value|)" wherever a result comes from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormid/ormid.h"

namespace {

constexpr double INF = HUGE_VAL;

struct TailReference {
  int kind;  // 0: P(T > x); 1: the x with P(T > x) = q
  double x, df, value;
};
const TailReference kTails[] = {
#include "../tails/reference/tail_values.inc"
};

struct RectangleReference {
  double a0, b0, a1, b1, rho, df, value;
};
const RectangleReference kRectangles[] = {
#include "../tails/reference/bivariate_values.inc"
};

bool integer_df(double df) { return df == 0 || (df >= 1 && df <= 100000 && df == std::floor(df)); }

struct Answer {
  double value, error;
  int status;
};

Answer probability(int n, const double* lower, const double* upper, double rho, double df,
                   int method, double abseps, double releps,
                   int rule = ORMID_ERROR_RULE_HONEST) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.method = method;
  p.lower = lower;
  p.upper = upper;
  p.correlation = n == 2 ? &rho : nullptr;
  p.df = df;
  ormid_options o;
  ormid_options_init(&o);
  o.abseps = abseps;
  o.releps = releps;
  o.error_rule = rule;
  ormid_context* c = ormid_context_create(1, nullptr);
  ormid_result r;
  ormid_result_init(&r);
  EXPECT_EQ(ormid_probability(c, &p, &o, &r), ORMID_OK);
  ormid_context_free(c);
  return Answer{r.value, r.error, r.status};
}

void expect_honest(const Answer& a, double truth, double abseps, double releps, const char* what) {
  EXPECT_LE(std::fabs(a.value - truth), a.error) << what << ": the error must cover";
  EXPECT_LT(std::fabs(a.value - truth), 2e-11 * truth) << what;
  const bool met = a.error <= std::fmax(abseps, releps * std::fabs(a.value));
  EXPECT_EQ(a.status, met ? ORMID_STATUS_MET : ORMID_STATUS_BUDGET) << what;
}

TEST(HonestRule, OneVariableTailsOfEveryMethodToTheSmallestDoubles) {
  int checked = 0;
  for (const TailReference& r : kTails) {
    if (r.kind != 0 || !integer_df(r.df) || r.value < 1e-300) continue;
    const double lower[1] = {r.x}, upper[1] = {INF};
    for (int method : {ORMID_LATTICE, ORMID_CRUDE, ORMID_SUBREGION}) {
      if (r.df == 0 && method != ORMID_LATTICE) continue;
      // A relative tolerance that the closed form meets, and one it cannot.
      for (double releps : {1e-6, 1e-15}) {
        const Answer a = probability(1, lower, upper, 0, r.df, method, 0, releps);
        expect_honest(a, r.value, 0, releps, "one variable");
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(HonestRule, TwoVariableTailsAgainstHighPrecisionValues) {
  for (const RectangleReference& r : kRectangles) {
    if (!integer_df(r.df)) continue;
    const double lower[2] = {r.a0, r.a1}, upper[2] = {r.b0, r.b1};
    const Answer a = probability(2, lower, upper, r.rho, r.df, ORMID_LATTICE, 0, 1e-6);
    expect_honest(a, r.value, 0, 1e-6, "two variables");
    if (r.df >= 1) {
      const Answer k = probability(2, lower, upper, r.rho, r.df, ORMID_KOROBOV, 0, 1e-6);
      expect_honest(k, r.value, 0, 1e-6, "two variables, korobov");
    }
  }
}

TEST(HonestRule, TailsTheLibrariesRoundToZeroMeetTheRule) {
  // P(X > 10), normal: 7.62e-24 (the library rule says 0 +- 2e-16, status 0).
  const double ten[1] = {10}, inf1[1] = {INF};
  const Answer normal = probability(1, ten, inf1, 0, 0, ORMID_LATTICE, 0, 1e-3);
  EXPECT_NEAR(normal.value / 7.6198530241604696e-24, 1, 1e-12);
  EXPECT_EQ(normal.status, ORMID_STATUS_MET);
  const Answer library =
      probability(1, ten, inf1, 0, 0, ORMID_LATTICE, 0, 1e-3, ORMID_ERROR_RULE_LIBRARY);
  EXPECT_EQ(library.value, 0.0);  // the libraries' own answer is kept under their rule
  // A tolerance below the closed form's accuracy is not met: status 1.
  const double zero[2] = {0, 0}, inf2[2] = {INF, INF};
  const Answer orthant = probability(2, zero, inf2, 0.5, 4, ORMID_LATTICE, 0, 1e-15);
  EXPECT_NEAR(orthant.value, 1.0 / 3, 1e-15);
  EXPECT_EQ(orthant.status, ORMID_STATUS_BUDGET);
  EXPECT_LE(orthant.error, 1e-12);
}

TEST(HonestRule, StatusZeroOnlyWithinTheToleranceAndNoZeroForAPositiveProbability) {
  // Three to five variables far in a tail, every method: whatever each
  // returns, status 0 has error <= max(abseps, releps |value|), and a value
  // of 0 never comes with error 0 when every margin is positive.
  for (int method : {ORMID_LATTICE, ORMID_CRUDE, ORMID_KOROBOV, ORMID_SUBREGION, ORMID_SPHERICAL})
    for (int n : {3, 5})
      for (double h : {2.0, 9.0, 40.0}) {
        std::vector<double> lower(n, h), upper(n, INF), corr(n * (n - 1) / 2, 0.5);
        ormid_problem p;
        ormid_problem_init(&p);
        p.dimension = n;
        p.method = method;
        p.lower = lower.data();
        p.upper = upper.data();
        p.correlation = corr.data();
        p.df = 4;
        ormid_options o;
        ormid_options_init(&o);
        o.maxpts = 20000;
        o.abseps = 0;
        o.releps = 1e-2;
        ormid_context* c = ormid_context_create(3, nullptr);
        ormid_result r;
        ormid_result_init(&r);
        ASSERT_EQ(ormid_probability(c, &p, &o, &r), ORMID_OK);
        ormid_context_free(c);
        if (r.status == ORMID_STATUS_MET) EXPECT_LE(r.error, 1e-2 * std::fabs(r.value));
        EXPECT_FALSE(r.value == 0 && r.error == 0) << method << " n " << n << " h " << h;
        EXPECT_GE(r.value, 0);
      }
}

TEST(HonestRule, DistributionFunctionsKeepRelativeAccuracyInBothTails) {
  for (const TailReference& r : kTails) {
    if (!integer_df(r.df)) continue;
    double out = 0;
    if (r.kind == 0) {
      const double x = -r.x;  // P(T <= -x) = P(T > x)
      ASSERT_EQ(ormid_univariate_cdf(1, &x, nullptr, nullptr, r.df, &out), ORMID_OK);
    } else {
      ASSERT_EQ(ormid_univariate_quantile(1, &r.x, nullptr, nullptr, r.df, &out), ORMID_OK);
      out = -out;  // the lower quantile of q is minus the upper one
    }
    EXPECT_LT(std::fabs(out - r.value), 1e-12 * std::fabs(r.value)) << r.kind << " " << r.x << " "
                                                                    << r.df;
  }
  for (const RectangleReference& r : kRectangles) {
    if (!integer_df(r.df)) continue;
    const double lower[2] = {r.a0, r.a1}, upper[2] = {r.b0, r.b1};
    double out = 0;
    ASSERT_EQ(ormid_bivariate_cdf(1, lower, upper, nullptr, nullptr, &r.rho, r.df, &out),
              ORMID_OK);
    EXPECT_LT(std::fabs(out - r.value), 1e-12 * r.value) << r.a0 << " " << r.a1 << " " << r.df;
  }
}

}  // namespace
