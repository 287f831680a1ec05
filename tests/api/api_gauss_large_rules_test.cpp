// Gauss rules of many nodes (swept in O(n) along the polynomials'
// differential equations) against 50-digit nodes and weights
// (tools/reference/quad_large_rules.py), the moments of the densities, and
// the recurrence engine where the two methods meet.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "ormid/ormid.h"
#include "quad/rules.h"

namespace {

struct Reference {
  int family;
  int n;
  double alf, bet;
  int index;
  double node, weight;
};

const Reference kReference[] = {
#include "reference/gauss_large_rules_mp.inc"
};

struct Rule {
  std::vector<double> x, w;
  double w0 = 0, w1 = 0;
  int code = -1;
};

Rule make(int family, int n, double alf, double bet) {
  Rule r;
  r.x.assign(n, NAN);
  r.w.assign(n, NAN);
  r.code = ormid_gauss_rule(family, n, alf, bet, r.x.data(), r.w.data(), &r.w0, &r.w1);
  return r;
}

double ulps(double got, double want) {
  if (want == 0) return got == 0 ? 0 : HUGE_VAL;
  return std::fabs(got - want) / (std::nextafter(std::fabs(want), HUGE_VAL) - std::fabs(want));
}

TEST(LargeGaussRules, MatchFiftyDigitNodesAndWeights) {
  const Reference* rule_of = nullptr;
  Rule rule;
  for (const Reference& ref : kReference) {
    if (!rule_of || ref.family != rule_of->family || ref.n != rule_of->n ||
        ref.alf != rule_of->alf || ref.bet != rule_of->bet) {
      rule = make(ref.family, ref.n, ref.alf, ref.bet);
      rule_of = &ref;
      ASSERT_EQ(rule.code, ORMID_OK);
    }
    const double x = rule.x[ref.index], w = rule.w[ref.index];
    SCOPED_TRACE(::testing::Message() << "family " << ref.family << " n " << ref.n << " alf "
                                      << ref.alf << " bet " << ref.bet << " index " << ref.index);
    EXPECT_LE(ulps(x, ref.node), 4.0) << x << " vs " << ref.node;
    if (ref.weight < DBL_MIN) {
      EXPECT_EQ(w, 0.0);  // underflowing weights are 0, never a subnormal
    } else {
      // The slopes carried from zero to zero gather rounding like a random
      // walk: up to 2e-14 at ten thousand nodes, about 3e-13 at the end of
      // the 10^5-node beta rule.
      const double tolerance = ref.n <= 10000 ? 1e-13 : 5e-13;
      EXPECT_LE(std::fabs(w - ref.weight), tolerance * ref.weight) << w << " vs " << ref.weight;
    }
  }
}

struct Moments {
  double m1, m2;  // E[X], E[X^2] of the requested density
};

Moments moments(int family, double alf, double bet) {
  if (family == ORMID_RULE_LAGUERRE || family == ORMID_RULE_RADAU_LAGUERRE)
    return {alf + 1, (alf + 1) * (alf + 2)};
  if (family == ORMID_RULE_HERMITE) return {0.0, (alf + 1) / 2};
  const double m1 = (alf + 1) / (alf + bet + 2);
  return {m1, m1 * (alf + 2) / (alf + bet + 3)};
}

struct Case {
  int family;
  int n;
  double alf, bet;
};

TEST(LargeGaussRules, ReproduceTheMomentsOfTheirDensities) {
  const Case cases[] = {
      {ORMID_RULE_JACOBI, 5000, 0.0, 0.0},          {ORMID_RULE_JACOBI, 777, -0.95, 3.0},
      {ORMID_RULE_JACOBI, 20000, 40.0, -0.5},       {ORMID_RULE_LAGUERRE, 5000, 0.0, 0},
      {ORMID_RULE_LAGUERRE, 999, -0.999, 0},        {ORMID_RULE_LAGUERRE, 3000, 60.0, 0},
      {ORMID_RULE_HERMITE, 20001, 0.0, 0},          {ORMID_RULE_HERMITE, 5000, -0.9, 0},
      {ORMID_RULE_HERMITE, 4001, 7.5, 0},           {ORMID_RULE_RADAU_JACOBI, 3000, 0.5, -0.7},
      {ORMID_RULE_LOBATTO_JACOBI, 3000, -0.6, 2.0}, {ORMID_RULE_RADAU_LAGUERRE, 3000, 1.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "family " << c.family << " n " << c.n << " alf "
                                      << c.alf << " bet " << c.bet);
    const Rule r = make(c.family, c.n, c.alf, c.bet);
    ASSERT_EQ(r.code, ORMID_OK);
    double s0 = 0, s1 = 0, s2 = 0;
    for (int i = 0; i < c.n; ++i) {
      if (i > 0) {
        EXPECT_LT(r.x[i - 1], r.x[i]);
      }
      EXPECT_TRUE(r.w[i] == 0 || r.w[i] >= DBL_MIN) << i;
      s0 += r.w[i];
      s1 += r.w[i] * r.x[i];
      s2 += r.w[i] * r.x[i] * r.x[i];
    }
    s0 += r.w0 + (c.family == ORMID_RULE_LOBATTO_JACOBI ? r.w1 : 0.0);
    if (c.family == ORMID_RULE_LOBATTO_JACOBI) {
      s1 += r.w1;
      s2 += r.w1;
    }
    const Moments m = moments(c.family, c.alf, c.bet);
    EXPECT_NEAR(s0, 1.0, 1e-13);
    EXPECT_NEAR(s1, m.m1, 1e-13 * (1 + m.m1));
    EXPECT_NEAR(s2, m.m2, 1e-13 * (1 + m.m2));
  }
}

// Below the crossover libormid gives the libraries' own bits; above it the
// sweep agrees with the recurrence engine to its accuracy, over parameters
// up to the ends of their range.
TEST(LargeGaussRules, AgreeWithTheEngineWhereTheyMeet) {
  const Case cases[] = {
      {ORMID_RULE_JACOBI, 0, 0.3, 0.7},       {ORMID_RULE_JACOBI, 0, -0.999, -0.5},
      {ORMID_RULE_JACOBI, 0, 120.0, 3.0},     {ORMID_RULE_LAGUERRE, 0, 0.3, 0},
      {ORMID_RULE_LAGUERRE, 0, -0.999, 0},    {ORMID_RULE_LAGUERRE, 0, 80.0, 0},
      {ORMID_RULE_HERMITE, 0, 0.0, 0},        {ORMID_RULE_HERMITE, 0, -0.99, 0},
      {ORMID_RULE_HERMITE, 0, 30.0, 0},       {ORMID_RULE_RADAU_JACOBI, 0, 0.3, 0.7},
      {ORMID_RULE_LOBATTO_JACOBI, 0, 0.3, 0.7}, {ORMID_RULE_RADAU_LAGUERRE, 0, 0.3, 0},
  };
  for (const Case& c : cases) {
    for (const int n : {63, 64, 65, 301}) {
      SCOPED_TRACE(::testing::Message() << "family " << c.family << " n " << n << " alf "
                                        << c.alf << " bet " << c.bet);
      const Rule r = make(c.family, n, c.alf, c.bet);
      ASSERT_EQ(r.code, ORMID_OK);
      std::vector<double> x(n), w(n);
      double w0 = 0, w1 = 0;
      switch (c.family) {
        case ORMID_RULE_JACOBI: ormid::quad::jacobi(n, c.alf, c.bet, x.data(), w.data()); break;
        case ORMID_RULE_LAGUERRE: ormid::quad::laguerre(n, c.alf, x.data(), w.data()); break;
        case ORMID_RULE_HERMITE: ormid::quad::hermite(n, c.alf, x.data(), w.data()); break;
        case ORMID_RULE_RADAU_JACOBI:
          ormid::quad::radau_jacobi(n, c.alf, c.bet, x.data(), w.data(), &w0);
          break;
        case ORMID_RULE_LOBATTO_JACOBI:
          ormid::quad::lobatto_jacobi(n, c.alf, c.bet, x.data(), w.data(), &w0, &w1);
          break;
        default: ormid::quad::radau_laguerre(n, c.alf, x.data(), w.data(), &w0); break;
      }
      if (n < 64) {
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.w, w);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(r.x[i], x[i], 1e-13 * std::fabs(x[i]) + 1e-300) << i;
        if (w[i] > 1e-280) {
          EXPECT_NEAR(r.w[i], w[i], 1e-12 * w[i]) << i;
        }
      }
      if (c.family >= ORMID_RULE_RADAU_JACOBI) {
        EXPECT_NEAR(r.w0, w0, 1e-14 * w0);
      }
      if (c.family == ORMID_RULE_LOBATTO_JACOBI) {
        EXPECT_NEAR(r.w1, w1, 1e-14 * w1);
      }
    }
  }
}

// A million nodes: ordered, symmetric where the density is, summing to 1,
// the weights that underflow reported as 0.
TEST(LargeGaussRules, AMillionNodes) {
  const int n = 1000000;
  for (const int family : {ORMID_RULE_HERMITE, ORMID_RULE_LAGUERRE, ORMID_RULE_JACOBI}) {
    SCOPED_TRACE(family);
    const Rule r = make(family, n, 0.0, 0.5);
    ASSERT_EQ(r.code, ORMID_OK);
    double sum = 0;
    int zeros = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        ASSERT_LT(r.x[i - 1], r.x[i]) << i;
      }
      ASSERT_TRUE(r.w[i] == 0 || r.w[i] >= DBL_MIN) << i;
      zeros += r.w[i] == 0;
      sum += r.w[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    if (family == ORMID_RULE_HERMITE) {
      for (int i = 0; i < n / 2; ++i) ASSERT_EQ(r.x[i], -r.x[n - 1 - i]);
      EXPECT_GT(zeros, 0);
    } else if (family == ORMID_RULE_JACOBI) {
      EXPECT_GT(r.x[0], 0.0);
      EXPECT_LT(r.x[n - 1], 1.0);
      EXPECT_EQ(zeros, 0);
    }
  }
}

// Parameters far beyond what the sweep handles: small rules come from the
// engine, large ones are refused at once rather than built in O(n^2).
TEST(LargeGaussRules, FarParametersAreRefusedNotLeftToRunForMinutes) {
  const Rule engine_built = make(ORMID_RULE_LAGUERRE, 200, 3000.0, 0);
  ASSERT_EQ(engine_built.code, ORMID_OK);
  double sum = 0;
  for (const double v : engine_built.w) sum += v;
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_EQ(make(ORMID_RULE_LAGUERRE, 200000, 1e9, 0).code, ORMID_ERR_RULE_PARAMETER);
  EXPECT_EQ(make(ORMID_RULE_JACOBI, 200000, 1e12, 2.0).code, ORMID_ERR_RULE_PARAMETER);
}

}  // namespace
