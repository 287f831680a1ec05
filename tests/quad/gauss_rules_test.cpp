// Nodes and weights of every rule against independent mathematics: closed
// forms for the small rules, moments of the densities, and the
// extended-precision reference for rules of up to 1000 points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quad/rules.h"
#include "reference_rules.h"
#include "rule_checks.h"

namespace {

using namespace quad_reference;
using ormid::quad::even_hermite;
using ormid::quad::hermite;
using ormid::quad::jacobi;
using ormid::quad::laguerre;
using ormid::quad::lobatto_jacobi;
using ormid::quad::odd_hermite;
using ormid::quad::radau_jacobi;
using ormid::quad::radau_laguerre;

// Relative bounds for the large rules. Weights get ten times the room of nodes; the small rules
// below set their own, mostly tighter, bounds.
constexpr double kNodeTolerance = 1e-13;
constexpr double kWeightTolerance = 1e-12;

// ---- the small rules with known values ----

TEST(SmallRules, JacobiOneAndTwoPoints) {
  double x[2], w[2];
  jacobi(1, 0.0, 0.0, x, w);
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  // A one-point rule sits at the mean of the density, (alf + 1) / (alf + bet + 2): 1/2 for 0, 0
  // and 2/3 for 1, 0. The unequal pair also fixes which end each exponent belongs to, since
  // swapped parameters would give 1/3.
  jacobi(1, 1.0, 0.0, x, w);
  EXPECT_DOUBLE_EQ(x[0], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  jacobi(2, 0.0, 0.0, x, w);
  // The Legendre nodes -1/sqrt(3) and 1/sqrt(3) moved from (-1, 1) to (0, 1) by u = (1 + t) / 2,
  // in ascending order.
  EXPECT_NEAR(x[0], (1 - 1 / std::sqrt(3.0)) / 2, 1e-15);
  EXPECT_NEAR(x[1], (1 + 1 / std::sqrt(3.0)) / 2, 1e-15);
  EXPECT_NEAR(w[0], 0.5, 1e-15);
  EXPECT_NEAR(w[1], 0.5, 1e-15);
}

TEST(SmallRules, LaguerreOneAndThreePoints) {
  double x[3], w[3];
  for (double alf : {-0.999, -0.5, 0.0, 2.5}) {
    laguerre(1, alf, x, w);
    // The bound scales with 2 + alf, not with the node 1 + alf. At alf = -0.999 the node is 0.001,
    // and a bound relative to it would be 1e-18, finer than the rounding in 1 + alf itself.
    EXPECT_NEAR(x[0], 1 + alf, 1e-15 * (2 + alf)) << alf;
    EXPECT_DOUBLE_EQ(w[0], 1.0) << alf;
  }
  laguerre(3, 0.0, x, w);
  // Three-digit values fix only the order of the nodes and which weight belongs to which; the
  // residual check below supplies the precision for the nodes.
  const double nodes[] = {0.416, 2.29, 6.29};
  const double weights[] = {0.711, 0.279, 0.0104};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], nodes[i], 0.006) << i;
    EXPECT_NEAR(w[i], weights[i], 0.0006) << i;
  }
  // Zeros of L_3(x) = (-x^3 + 9x^2 - 18x + 6) / 6.
  for (int i = 0; i < 3; ++i) {
    // Horner form of 6 L_3(x), which is 0 at a node. The slope at the largest node, 6.29, is about
    // -23.5, so a residual of 1e-13 there means a node error of about 4e-15.
    const double v = ((-x[i] + 9) * x[i] - 18) * x[i] + 6;
    EXPECT_NEAR(v, 0.0, 1e-13) << i;
  }
}

// In the Radau and Lobatto calls n counts the free nodes only; fixed nodes never appear in x, just
// their weights in w0 and w1. The value 7 marks cells a call must leave alone, so n = 0 may set
// the end weights and nothing else.
TEST(SmallRules, RadauAndLobattoJacobi) {
  double x[2] = {7, 7}, w[2] = {7, 7}, w0 = 7, w1 = 7;
  radau_jacobi(0, 0.0, 0.0, x, w, &w0);
  EXPECT_EQ(w0, 1.0);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
  radau_jacobi(1, 0.0, 0.0, x, w, &w0);
  // Checked by hand: 3/4 * 2/3 = 1/2 and 3/4 * 4/9 = 1/3 are the first two moments of the uniform
  // density, so one free node plus the end is exact to degree 2.
  EXPECT_NEAR(x[0], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w[0], 0.75, 1e-15);
  EXPECT_NEAR(w0, 0.25, 1e-15);

  // The one-point Radau call overwrote the first cells, so the markers are set again before the
  // next n = 0 call.
  x[0] = w[0] = 7;
  lobatto_jacobi(0, 0.0, 0.0, x, w, &w0, &w1);
  EXPECT_EQ(w0, 0.5);
  EXPECT_EQ(w1, 0.5);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
  lobatto_jacobi(1, 0.0, 0.0, x, w, &w0, &w1);
  EXPECT_NEAR(x[0], 0.5, 1e-15);
  // With the middle point 1/2 this is Simpson's rule, weights 1/6, 4/6, 1/6.
  EXPECT_NEAR(w[0], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w0, 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(w1, 1.0 / 6.0, 1e-15);
  lobatto_jacobi(2, 0.0, 0.0, x, w, &w0, &w1);
  EXPECT_NEAR(x[0], (5 - std::sqrt(5.0)) / 10, 1e-15);
  EXPECT_NEAR(x[1], (5 + std::sqrt(5.0)) / 10, 1e-15);
  EXPECT_NEAR(w[0], 5.0 / 12.0, 1e-15);
  EXPECT_NEAR(w[1], 5.0 / 12.0, 1e-15);
  EXPECT_NEAR(w0, 1.0 / 12.0, 1e-15);
  EXPECT_NEAR(w1, 1.0 / 12.0, 1e-15);
}

TEST(SmallRules, RadauLaguerreAndHermite) {
  double x[3], w[3], w0;
  radau_laguerre(1, 0.0, x, w, &w0);
  // The mass at 0 adds nothing to the higher moments: 0.5 * 2 = 1 and 0.5 * 4 = 2 are the first
  // and second moments of e^-x.
  EXPECT_NEAR(x[0], 2.0, 1e-15);
  EXPECT_NEAR(w[0], 0.5, 1e-15);
  EXPECT_NEAR(w0, 0.5, 1e-15);

  hermite(1, 0.0, x, w);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(w[0], 1.0);
  hermite(2, 0.0, x, w);
  EXPECT_NEAR(x[0], -1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(x[1], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(w[0], 0.5, 1e-15);
  EXPECT_NEAR(w[1], 0.5, 1e-15);
  hermite(3, 0.0, x, w);
  EXPECT_NEAR(x[0], -std::sqrt(1.5), 1e-15);
  // The middle node of an odd rule is compared exactly: it must be zero, not a small rounding
  // residue.
  EXPECT_EQ(x[1], 0.0);
  EXPECT_NEAR(x[2], std::sqrt(1.5), 1e-15);
  EXPECT_NEAR(w[0], 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(w[1], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w[2], 1.0 / 6.0, 1e-15);

  // The halves: positive nodes only, and the middle weight apart.
  even_hermite(2, 0.0, x, w);
  // The size passed is that of the full rule, so n = 2 fills one entry. Its weight is that of the
  // positive node alone, 0.5, not doubled for its mirror image.
  EXPECT_NEAR(x[0], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(w[0], 0.5, 1e-15);
  odd_hermite(3, 0.0, x, w, &w0);
  EXPECT_NEAR(x[0], std::sqrt(1.5), 1e-15);
  EXPECT_NEAR(w[0], 1.0 / 6.0, 1e-15);
  // Full mass is w0 + 2 * w[0] = 2/3 + 2/6 = 1.
  EXPECT_NEAR(w0, 2.0 / 3.0, 1e-15);
}

TEST(SmallRules, ZeroPointsWriteNothing) {
  double x[1] = {7}, w[1] = {7}, w0 = 7;
  jacobi(0, 0.5, 0.5, x, w);
  laguerre(0, 0.5, x, w);
  hermite(0, 0.5, x, w);
  even_hermite(0, 0.5, x, w);
  even_hermite(1, 0.5, x, w);  // n/2 = 0 positive nodes
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
  radau_laguerre(0, 0.5, x, w, &w0);
  // Without free nodes the fixed node at 0 carries the whole mass.
  EXPECT_EQ(w0, 1.0);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
}

// The L suffix keeps digits beyond double, so the closed forms are evaluated in Real and rounded
// to double only by the final cast.
const Real kPi = 3.141592653589793238462643383279502884L;

// alf = bet = -1/2 (alf + bet = -1) is the Chebyshev weight: nodes
// sin^2((2i+1) pi / (4n)), every weight 1/n.
TEST(ClosedForms, ChebyshevRuleWithParameterSumMinusOne) {
  for (int n : {1, 2, 3, 7, 40, 333}) {
    std::vector<double> x(n), w(n);
    jacobi(n, -0.5, -0.5, x.data(), w.data());
    for (int i = 0; i < n; ++i) {
      const double u = double(std::pow(std::sin((2 * i + 1) * kPi / (4 * n)), 2));
      // The bound is relative to the node, which matters near 0: for n = 333 the first node is
      // about 5.6e-6, so only about 5.6e-20 is allowed.
      EXPECT_NEAR(x[i], u, 1e-14 * u) << n << " " << i;
      EXPECT_NEAR(w[i], 1.0 / n, 1e-12 / n) << n << " " << i;
    }
  }
}

// alf = bet = 1/2: Chebyshev polynomials of the second kind, nodes
// sin^2(j pi / (2(n+1))) and weights 2 sin^2(j pi / (n+1)) / (n+1).
TEST(ClosedForms, SecondKindChebyshevRule) {
  for (int n : {1, 4, 25, 200}) {
    std::vector<double> x(n), w(n);
    jacobi(n, 0.5, 0.5, x.data(), w.data());
    for (int i = 0; i < n; ++i) {
      // The j of the formula is i + 1. For n = 1 the angle is pi/2, which gives node 1/2 and
      // weight 1.
      const Real angle = (i + 1) * kPi / (n + 1);
      const double u = double(std::pow(std::sin(angle / 2), 2));
      const double weight = double(2 * std::sin(angle) * std::sin(angle) / (n + 1));
      EXPECT_NEAR(x[i], u, 1e-14 * u) << n << " " << i;
      EXPECT_NEAR(w[i], weight, 1e-12 * weight) << n << " " << i;
    }
  }
}

// ---- moments of the densities, degree 0 .. stated exactness ----

// E[u^k] of the beta density, E[x^k] of the gamma density.
Real beta_moment(int k, Real alf, Real bet) {
  // Each factor turns E[u^j] into E[u^(j+1)]. With alf = bet = 0 and k = 2 this is 1/2 * 2/3 =
  // 1/3; k = 0 leaves the empty product 1.
  Real m = 1;
  for (int j = 0; j < k; ++j) m *= (alf + 1 + j) / (alf + bet + 2 + j);
  return m;
}
// A rising product from alf + 1; for alf = 0 it is k!, so k = 3 gives 6.
Real gamma_moment(int k, Real alf) {
  Real m = 1;
  for (int j = 0; j < k; ++j) m *= alf + 1 + j;
  return m;
}
// Odd moments vanish by symmetry. For even k, x^2 is gamma distributed with shape (alf + 1) / 2,
// so k / 2 factors suffice: alf = 0, k = 4 gives 1/2 * 3/2 = 3/4.
Real hermite_moment(int k, Real alf) {
  if (k % 2 != 0) return 0;
  Real m = 1;
  for (int j = 0; j < k / 2; ++j) m *= (alf + 1) / 2 + j;
  return m;
}

// sum_i w_i x_i^k (fixed nodes given as extra entries) against `moment`.
template <class Moment>
void expect_moments(const std::vector<Node>& rule, int degree, Moment moment) {
  for (int k = 0; k <= degree; ++k) {
    // The error is measured against the sum of absolute terms, not the moment. Odd Hermite moments
    // are 0 through cancellation, and a bound relative to them would allow no rounding at all.
    Real sum = 0, size = 0;
    for (const Node& node : rule) {
      // pow(0, 0) is 1, so a fixed node at 0 counts in degree 0 and drops out of every higher
      // degree; its weight is thus tested through the total mass.
      const Real term = node.w * std::pow(Real(node.x), k);
      sum += term;
      size += std::fabs(term);
    }
    EXPECT_LE(double(std::fabs(sum - moment(k))), 1e-12 * double(size))
        << "degree " << k << " of " << degree;
  }
}

// Exponents of the beta density; the gamma and Hermite rules read alf only.
struct Parameters {
  double alf;
  double bet;
};
// Every exponent stays above -1, where the densities stop being integrable. Two pairs sum to -1,
// the special case of the first recurrence step, and -0.999 piles nearly all mass at u = 0.
const Parameters kParameters[] = {{0, 0},   {-0.5, -0.5}, {-0.3, -0.7}, {-0.999, 0.4},
                                  {2.5, -0.9}, {7, 3},     {0.5, 12}};

// The degree follows from the unknowns: n free nodes and n weights give 2n - 1, and each fixed
// node adds one weight and so one degree. For n = 12 that is 23 for Gauss, 24 for Radau and 25 for
// Lobatto.
TEST(Moments, EveryRuleReproducesItsDegree) {
  for (const Parameters& p : kParameters) {
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << p.alf << " bet " << p.bet);
      std::vector<double> x(n), w(n);
      double w0, w1;

      jacobi(n, p.alf, p.bet, x.data(), w.data());
      expect_moments(zip(x, w), 2 * n - 1, [&](int k) { return beta_moment(k, p.alf, p.bet); });
      EXPECT_NEAR(weight_sum(zip(x, w)), 1.0, 1e-14);

      laguerre(n, p.alf, x.data(), w.data());
      expect_moments(zip(x, w), 2 * n - 1, [&](int k) { return gamma_moment(k, p.alf); });

      radau_jacobi(n, p.alf, p.bet, x.data(), w.data(), &w0);
      auto radau = zip(x, w);
      // The call reports only the weight of the fixed node, so the node is added by hand; its
      // place in the list does not matter to a sum.
      radau.push_back({0.0, w0});
      expect_moments(radau, 2 * n, [&](int k) { return beta_moment(k, p.alf, p.bet); });

      lobatto_jacobi(n, p.alf, p.bet, x.data(), w.data(), &w0, &w1);
      auto lobatto = zip(x, w);
      lobatto.push_back({0.0, w0});
      lobatto.push_back({1.0, w1});
      expect_moments(lobatto, 2 * n + 1, [&](int k) { return beta_moment(k, p.alf, p.bet); });

      radau_laguerre(n, p.alf, x.data(), w.data(), &w0);
      auto radau_gamma = zip(x, w);
      radau_gamma.push_back({0.0, w0});
      expect_moments(radau_gamma, 2 * n, [&](int k) { return gamma_moment(k, p.alf); });

      hermite(n, p.alf, x.data(), w.data());
      expect_moments(zip(x, w), 2 * n - 1, [&](int k) { return hermite_moment(k, p.alf); });
      // Symmetry is demanded to the bit. For odd n the middle entry is compared with its own
      // negative, which only zero passes.
      for (int i = 0; i < n; ++i) EXPECT_EQ(x[i], -x[n - 1 - i]);
    }
  }
}

// ---- rules against committed high-precision values ----

enum class Family { kBeta, kGamma, kHermite };
// The included table fills these fields in declaration order, so reordering them would change the
// meaning of its rows. bet is used for kBeta alone.
struct HighPrecisionRule {
  Family family;
  int n;
  double alf;
  double bet;
  std::vector<double> nodes;
  std::vector<double> weights;
};
const HighPrecisionRule kHighPrecisionRules[] = {
#include "reference/gauss_rules_mp.inc"
};

TEST(HighPrecision, RulesMatchGolubWelschValues) {
  for (const HighPrecisionRule& rule : kHighPrecisionRules) {
    SCOPED_TRACE(testing::Message() << "family " << int(rule.family) << " n " << rule.n
                                    << " alf " << rule.alf << " bet " << rule.bet);
    // Stops before the loop below indexes the nodes by n.
    ASSERT_EQ(rule.nodes.size(), size_t(rule.n));
    std::vector<double> x(rule.n), w(rule.n);
    switch (rule.family) {
      case Family::kBeta:
        jacobi(rule.n, rule.alf, rule.bet, x.data(), w.data());
        break;
      case Family::kGamma:
        laguerre(rule.n, rule.alf, x.data(), w.data());
        break;
      case Family::kHermite:
        hermite(rule.n, rule.alf, x.data(), w.data());
        break;
    }
    for (int i = 0; i < rule.n; ++i) {
      const double node = rule.nodes[i];
      // A relative bound is useless at zero. A reference this small stands for the middle Hermite
      // node, which the library must return as exactly 0.
      if (std::fabs(node) < 1e-30) {
        EXPECT_EQ(x[i], 0.0) << i;
      } else {
        EXPECT_NEAR(x[i], node, 1e-14 * std::fabs(node)) << i;
      }
      EXPECT_NEAR(w[i], rule.weights[i], 1e-13 * rule.weights[i]) << i;
    }
  }
}

// ---- large rules against the extended-precision reference ----

const int kLargeSizes[] = {200, 500, 1000};

TEST(LargeRules, Jacobi) {
  for (int n : kLargeSizes) {
    for (const Parameters& p : {Parameters{-0.5, -0.5}, Parameters{0, 0}, Parameters{-0.9, 2.5},
                                Parameters{3, -0.7}}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << p.alf << " bet " << p.bet);
      std::vector<double> x(n), w(n);
      jacobi(n, p.alf, p.bet, x.data(), w.data());
      const auto rule = zip(x, w);
      const Recurrence rec = beta_recurrence(n + 2, p.alf, p.bet);
      // The first callback gives the value and slope of the degree-n polynomial whose zeros are
      // the nodes; the second gives the expected weight at a point, 1 / sum_{k < n} p_k^2.
      expect_nodes_and_weights(
          rule, [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
          [&](Real t) { return christoffel(rec, n, t); }, kNodeTolerance, kWeightTolerance);
      // Nodes ascend, so the first and last show that none was rounded onto an end of the
      // interval.
      EXPECT_GT(x[0], 0.0);
      EXPECT_LT(x[n - 1], 1.0);
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
    }
  }
}

TEST(LargeRules, Laguerre) {
  for (int n : kLargeSizes) {
    for (double alf : {-0.9, 0.0, 3.7}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << alf);
      std::vector<double> x(n), w(n);
      laguerre(n, alf, x.data(), w.data());
      const auto rule = zip(x, w);
      const Recurrence rec = gamma_recurrence(n + 2, alf);
      expect_nodes_and_weights(
          rule, [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
          [&](Real t) { return christoffel(rec, n, t); }, kNodeTolerance, kWeightTolerance);
      EXPECT_GT(x[0], 0.0);
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
      // For n = 200, alf = 0 the largest zero is near 767, where e^-x is about 1e-333; the
      // smallest double is about 5e-324.
      EXPECT_EQ(w[n - 1], 0.0);  // the largest zeros' weights underflow
    }
  }
}

// Radau rules: the free nodes are the zeros of p_{n+1}(x) p_n(0) - p_n(x)
// p_{n+1}(0), and every weight, the end one included, is the Christoffel
// number 1 / sum_{k <= n} p_k^2 at its node.
TEST(LargeRules, RadauJacobi) {
  for (int n : kLargeSizes) {
    for (const Parameters& p : {Parameters{0, 0}, Parameters{-0.7, 1.5}}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << p.alf << " bet " << p.bet);
      std::vector<double> x(n), w(n);
      double w0;
      radau_jacobi(n, p.alf, p.bet, x.data(), w.data(), &w0);
      // One coefficient more than for the Gauss rules, since the free nodes depend on p_{n+1} as
      // well as p_n.
      const Recurrence rec = beta_recurrence(n + 3, p.alf, p.bet);
      auto rule = zip(x, w);
      expect_nodes_and_weights(
          rule, [&](Real t, Real& v, Real& s) { radau_value_and_slope(rec, n, 0, t, v, s); },
          [&](Real t) { return christoffel(rec, n + 1, t); }, kNodeTolerance, kWeightTolerance);
      EXPECT_NEAR(w0, double(christoffel(rec, n + 1, 0)), 1e-12 * w0);
      // The end node joins after the free nodes and its own weight have been checked; the total is
      // 1 only with it included.
      rule.insert(rule.begin(), {0.0, w0});
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
    }
  }
}

TEST(LargeRules, RadauLaguerre) {
  for (int n : kLargeSizes) {
    for (double alf : {-0.5, 2.0}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << alf);
      std::vector<double> x(n), w(n);
      double w0;
      radau_laguerre(n, alf, x.data(), w.data(), &w0);
      const Recurrence rec = gamma_recurrence(n + 3, alf);
      auto rule = zip(x, w);
      expect_nodes_and_weights(
          rule, [&](Real t, Real& v, Real& s) { radau_value_and_slope(rec, n, 0, t, v, s); },
          [&](Real t) { return christoffel(rec, n + 1, t); }, kNodeTolerance, kWeightTolerance);
      EXPECT_NEAR(w0, double(christoffel(rec, n + 1, 0)), 1e-12 * w0);
      rule.insert(rule.begin(), {0.0, w0});
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
    }
  }
}

// Lobatto: free nodes are the Gauss nodes of u (1-u) times the density; the
// whole rule, end weights included, is exact to degree 2n + 1.
TEST(LargeRules, LobattoJacobi) {
  for (int n : kLargeSizes) {
    for (const Parameters& p : {Parameters{0, 0}, Parameters{-0.6, 0.8}}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << p.alf << " bet " << p.bet);
      std::vector<double> x(n), w(n);
      double w0, w1;
      lobatto_jacobi(n, p.alf, p.bet, x.data(), w.data(), &w0, &w1);
      // Multiplying the density by u (1-u) raises both exponents by one: -0.6, 0.8 becomes 0.4,
      // 1.8.
      const Recurrence inner = beta_recurrence(n + 2, p.alf + 1, p.bet + 1);
      for (int i = 0; i < n; ++i) {
        // Newton starts from the library's node and refines it in Real, so the distance moved is
        // the node's error.
        const Real zero = newton(
            [&](Real t, Real& v, Real& s) { value_and_slope(inner, n, t, v, s); }, x[i]);
        ASSERT_LE(std::fabs(double((x[i] - zero) / zero)), kNodeTolerance) << i;
      }
      auto rule = zip(x, w);
      rule.insert(rule.begin(), {0.0, w0});
      rule.push_back({1.0, w1});
      // The weights are judged on the original density, not the raised one used for the nodes.
      const Recurrence rec = beta_recurrence(n + 3, p.alf, p.bet);
      expect_exact_to_degree(rule, rec, 2 * n + 1, {0, 1, n / 2, n, n + 1}, 1e-11);
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
    }
  }
}

TEST(LargeRules, Hermite) {
  // Sizes come in even and odd neighbours because only odd rules have a node at 0.
  for (int n : {200, 201, 500, 501, 1000, 1001}) {
    for (double alf : {-0.5, 0.0, 1.5}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << alf);
      std::vector<double> x(n), w(n);
      hermite(n, alf, x.data(), w.data());
      const auto rule = zip(x, w);
      const Recurrence rec = hermite_recurrence(n + 2, alf);
      expect_nodes_and_weights(
          rule, [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
          [&](Real t) { return christoffel(rec, n, t); }, kNodeTolerance, kWeightTolerance);
      EXPECT_NEAR(weight_sum(rule), 1.0, 1e-13);
    }
  }
}

// Exactness to the stated degree through the orthonormal polynomials, for
// sizes at which no weight underflows (beyond them the rule in double
// precision cannot integrate the polynomials that grow like the density
// falls).
TEST(LargeRules, ExactToTheirDegree) {
  {
    const int n = 500;
    std::vector<double> x(n), w(n);
    jacobi(n, -0.3, -0.7, x.data(), w.data());
    expect_exact_to_degree(zip(x, w), beta_recurrence(n + 2, -0.3, -0.7), 2 * n - 1,
                           {0, 1, n / 2, n - 1, n}, 1e-11);
  }
  {
    // Small enough for every weight to survive: the largest zero is near 455, where e^-x is about
    // 1e-198.
    const int n = 120;
    std::vector<double> x(n), w(n);
    double w0;
    laguerre(n, 1.0, x.data(), w.data());
    expect_exact_to_degree(zip(x, w), gamma_recurrence(n + 2, 1.0), 2 * n - 1,
                           {0, 1, n / 2, n - 1, n}, 1e-11);
    // Overwrites x and w, which is fine because the Gauss rule above has already been checked.
    radau_laguerre(n, 1.0, x.data(), w.data(), &w0);
    auto radau = zip(x, w);
    radau.push_back({0.0, w0});
    expect_exact_to_degree(radau, gamma_recurrence(n + 3, 1.0), 2 * n, {0, 1, n / 2, n},
                           1e-11);
  }
  {
    // The largest zeros lie near 24, where e^(-x^2) is about 1e-250, still representable. The odd
    // size brings the middle node into the check.
    const int n = 301;
    std::vector<double> x(n), w(n);
    hermite(n, 0.7, x.data(), w.data());
    expect_exact_to_degree(zip(x, w), hermite_recurrence(n + 2, 0.7), 2 * n - 1,
                           {0, 1, n / 2, n - 1, n}, 1e-11);
  }
}

}  // namespace
