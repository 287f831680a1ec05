// Reduction and separation integrand: orthant probabilities with closed
// forms, the variable ordering, the factor, and the exchange of variables.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/t_functions.h"
#include "mvt/dist/bivariate.h"
#include "product_correlation_reference.h"

namespace {

using namespace ormid::classic;

// Gauss-Legendre nodes and weights on [0, 1].
void gauss_legendre(int n, std::vector<double>* x, std::vector<double>* w) {
  ormid_test::legendre_rule(n, x, w);
  for (int i = 0; i < n; ++i) {
    (*x)[i] = (1 - (*x)[i]) / 2;
    (*w)[i] = (*w)[i] / 2;
  }
}

struct Problem {
  int n;
  int nu;
  std::vector<double> lower, upper, corr;
  std::vector<int> infi;
};

struct Reduced {
  SeparationIntegrand state;
  TDensityCache cache;
  int infis = -1;
  double d = -7, e = -7;
  double status = -1;
  explicit Reduced(const Problem& p) {
    status = setup_integrand(state, p.n, p.nu, p.corr.data(), p.lower.data(), p.upper.data(),
                             p.infi.data(), &infis, &d, &e);
  }
  double f(int dim, const double* x) { return evaluate_integrand(state, cache, dim, x); }
};

// Tensor Gauss-Legendre integral of the integrand over the unit cube (dim 1
// or 2).
double integrate(Reduced& s, int dim, int nodes) {
  std::vector<double> x, w;
  gauss_legendre(nodes, &x, &w);
  double total = 0;
  if (dim == 1) {
    for (int i = 0; i < nodes; ++i) total += w[i] * s.f(1, &x[i]);
  } else {
    for (int i = 0; i < nodes; ++i)
      for (int j = 0; j < nodes; ++j) {
        const double pt[2] = {x[i], x[j]};
        total += w[i] * w[j] * s.f(2, pt);
      }
  }
  return total;
}

TEST(SeparationIntegrand, BivariateOrthantIsAThirdForEveryNu) {
  for (int nu : {1, 2, 3, 6, 15}) {
    Reduced s({2, nu, {0, 0}, {0, 0}, {0.5}, {0, 0}});
    EXPECT_EQ(s.status, 0.0);
    EXPECT_EQ(s.infis, 0);
    EXPECT_EQ(s.d, 0.0);
    EXPECT_EQ(s.e, 0.5);
    // 1/4 + asin(0.5)/(2 pi) = 1/3.
    EXPECT_NEAR(integrate(s, 1, 200), 1.0 / 3, 2e-6) << nu;
  }
}

TEST(SeparationIntegrand, TrivariateOrthantPlacesTheLastTiedVariableFirst) {
  Reduced s({3, 4, {0, 0, 0}, {0, 0, 0}, {0.5, 0.5, 0.5}, {0, 0, 0}});
  EXPECT_EQ(s.infis, 0);
  // 1/8 + 3 asin(0.5)/(4 pi) = 1/4.
  EXPECT_NEAR(integrate(s, 2, 120), 0.25, 2e-5);
  // With unequal correlations every variable still has probability 1/2 in
  // the first position; the last of the tied candidates (variable 3) wins,
  // so the second row starts with a correlation of variable 3 (0.2 with
  // variable 1 or 0.3 with variable 2), scaled by its row's diagonal.
  Reduced t({3, 4, {0, 0, 0}, {0, 0, 0}, {0.1, 0.2, 0.3}, {0, 0, 0}});
  const double r21 = t.state.cov[1];
  const double scaled02 = 0.2 / sqrt(1 - 0.2 * 0.2);
  const double scaled03 = 0.3 / sqrt(1 - 0.3 * 0.3);
  EXPECT_TRUE(fabs(r21 - scaled02) < 1e-15 || fabs(r21 - scaled03) < 1e-15) << r21;
}

TEST(SeparationIntegrand, SmallestIntervalIsPlacedFirst) {
  Reduced s({3, 5, {-1, -2, 0.5}, {1, 0, 3}, {0.3, -0.2, 0.4}, {2, 1, 2}});
  EXPECT_EQ(s.infis, 0);
  EXPECT_DOUBLE_EQ(s.d, t_cdf(5, 0.5));
  EXPECT_DOUBLE_EQ(s.e, t_cdf(5, 3.0));
  EXPECT_NEAR(s.d, 0.681, 0.001);
  EXPECT_NEAR(s.e, 0.985, 0.001);
  EXPECT_EQ(s.state.a[0], 0.5);
  EXPECT_EQ(s.state.b[0], 3.0);
}

TEST(SeparationIntegrand, DoublyInfiniteVariablesAreCountedAndMovedLast) {
  // Code -5 counts like -1.
  Reduced s({4, 3, {0, -1, 0, 0}, {0, 1, 0, 0.5}, {0.1, 0.2, 0.3, 0.1, 0.2, 0.3}, {-5, 2, -1, 0}});
  EXPECT_EQ(s.infis, 2);
  EXPECT_GE(s.state.infi[0], 0);
  EXPECT_GE(s.state.infi[1], 0);
  EXPECT_LT(s.state.infi[2], 0);
  EXPECT_LT(s.state.infi[3], 0);
  // Two variables left: the integral is the bivariate t probability of
  // variables 2 and 4 (correlation 0.2), computed here by the bivariate
  // routines of the distribution group.
  const double lower[2] = {-1, 0}, upper[2] = {1, 0.5};
  const int codes[2] = {2, 0};
  EXPECT_NEAR(integrate(s, 1, 100), ormid::bivariate_rectangle(3, lower, upper, codes, 0.2), 1e-8);
}

TEST(SeparationIntegrand, AllDoublyInfiniteWritesNeitherLimit) {
  Reduced s({3, 2, {0, 0, 0}, {0, 0, 0}, {0.1, 0.2, 0.3}, {-1, -1, -2}});
  EXPECT_EQ(s.infis, 3);
  EXPECT_EQ(s.d, -7);
  EXPECT_EQ(s.e, -7);
}

TEST(SeparationIntegrand, FactorReproducesThePermutedCorrelation) {
  const int n = 5;
  const std::vector<double> corr = {0.4, 0.2, -0.3, 0.1, 0.25, 0.5, -0.2, 0.3, 0.1, 0.35};
  const std::vector<double> lower = {-1, -0.5, -2, 0, -1.5};
  const std::vector<double> upper = {1, 2, 0.3, 1.5, 2.5};
  Reduced s({n, 3, lower, upper, corr, {2, 2, 2, 2, 2}});
  auto full = [&](int i, int j) {  // 0-based correlation of the original variables
    if (i == j) return 1.0;
    if (i < j) std::swap(i, j);
    return corr[i * (i - 1) / 2 + j];
  };
  // Scaling keeps lower/upper of each variable (all distinct here), which
  // identifies the order; upper/b is the factor's diagonal element L(i,i),
  // and the scaled row holds L(i,k)/L(i,i) with 1 on its diagonal.
  int perm[n];
  double diag[n];
  for (int i = 0; i < n; ++i) {
    perm[i] = -1;
    for (int k = 0; k < n; ++k) {
      if (fabs(s.state.a[i] / s.state.b[i] - lower[k] / upper[k]) < 1e-12) perm[i] = k;
    }
    ASSERT_GE(perm[i], 0) << i;
    diag[i] = upper[perm[i]] / s.state.b[i];
    EXPECT_EQ(s.state.cov[i * (i + 1) / 2 + i], 1.0);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = 0;
      for (int k = 0; k <= j; ++k) {
        sum += s.state.cov[i * (i + 1) / 2 + k] * diag[i] * s.state.cov[j * (j + 1) / 2 + k] * diag[j];
      }
      EXPECT_NEAR(sum, full(perm[i], perm[j]), 1e-12) << i << "," << j;
    }
  }
}

TEST(SeparationIntegrand, SingularVariableKeepsAnUndividedRow) {
  // Variable 3 = variable 1 exactly (correlation 1): zero conditional
  // deviation once variable 1 is placed.
  Reduced s({3, 4, {-1, -1, -1}, {1, 1.5, 1}, {0.3, 1.0, 0.3}, {2, 2, 2}});
  EXPECT_EQ(s.status, 0.0);
  int zero_diagonals = 0;
  for (int i = 0; i < 3; ++i) zero_diagonals += s.state.cov[i * (i + 1) / 2 + i] == 0.0;
  EXPECT_EQ(zero_diagonals, 1);
  const double x[2] = {0.3, 0.6};
  EXPECT_TRUE(isfinite(s.f(2, x)));
}

TEST(SeparationIntegrand, ZeroDimensionReturnsTheFirstInterval) {
  Reduced s({2, 3, {-1, -1}, {1, 2}, {0.2}, {2, 2}});
  EXPECT_EQ(s.f(0, nullptr), s.e - s.d);
}

TEST(SeparationIntegrand, SetupRefusesWhatTheStateCannotHold) {
  Problem p{21, 3, std::vector<double>(21, -1), std::vector<double>(21, 1),
            std::vector<double>(210, 0), std::vector<int>(21, 2)};
  Reduced s(p);
  EXPECT_EQ(s.status, 2.0);
  EXPECT_EQ(s.infis, -1);
  for (int nu : {0, -3, 100001, 2147483647}) {
    Problem q{2, nu, {-1, -1}, {1, 1}, {0.2}, {2, 2}};
    Reduced t(q);
    EXPECT_EQ(t.status, 2.0) << nu;
    EXPECT_EQ(t.infis, -1) << nu;
  }
}

TEST(SwapVariables, MatchesAFullMatrixExchange) {
  const int n = 6;
  std::vector<double> cov(n * (n + 1) / 2);
  for (size_t k = 0; k < cov.size(); ++k) cov[k] = 100 + k;  // distinct entries
  auto at = [&](const std::vector<double>& c, int i, int j) {  // 1-based symmetric
    if (j > i) std::swap(i, j);
    return c[i * (i - 1) / 2 + j - 1];
  };
  for (int p = 1; p <= n; ++p) {
    for (int q = p + 1; q <= n; ++q) {
      std::vector<double> c = cov;
      double a[n] = {1, 2, 3, 4, 5, 6}, b[n] = {-1, -2, -3, -4, -5, -6};
      int infi[n] = {0, 1, 2, 0, 1, 2};
      swap_variables(p, q, a, b, infi, n, c.data());
      auto src = [&](int i) { return i == p ? q : i == q ? p : i; };
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(a[i - 1], src(i));
        EXPECT_EQ(b[i - 1], -src(i));
        for (int j = 1; j <= i; ++j) {
          EXPECT_EQ(at(c, i, j), at(cov, src(i), src(j))) << p << q << i << j;
        }
      }
    }
  }
}

TEST(TLimits, CodesSelectTheLimits) {
  double d, e;
  t_limits(3, -1.0, 2.0, 2, &d, &e);
  EXPECT_EQ(d, t_cdf(3, -1.0));
  EXPECT_EQ(e, t_cdf(3, 2.0));
  t_limits(3, -1.0, NAN, 1, &d, &e);
  EXPECT_EQ(d, t_cdf(3, -1.0));
  EXPECT_EQ(e, 1.0);
  t_limits(3, NAN, 2.0, 0, &d, &e);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(e, t_cdf(3, 2.0));
  // A reversed interval is empty, never negative.
  t_limits(3, 1.0, -1.0, 2, &d, &e);
  EXPECT_EQ(d, t_cdf(3, 1.0));
  EXPECT_EQ(e, d);
  t_limits(3, NAN, NAN, -1, &d, &e);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(e, 1.0);
}

}  // namespace
