// The engine at the edges of its range: results identical to the plain
// algorithm wherever that converges, limit cycles and overflow of large
// rules, the parameter sum -1, inputs that are not numbers, negative sizes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "plain_engine.h"
#include "quad/gauss_engine.h"
#include "quad/rules.h"
#include "quad/sturm_recurrence.h"
#include "reference_rules.h"
#include "rule_checks.h"

namespace {

using namespace quad_reference;
using ormid::quad::gauss_master;

struct Case {
  int n;
  double alf;
  double bet;
  int confl;
};

// Rescaling by powers of two and the guards change nothing where the plain
// algorithm converges; several of these cases rescale their recurrence.
// The one difference: where q^2 overflows, the plain algorithm gives the
// weight 0, and the library the true (tiny, representable) weight.
TEST(EngineLimits, BitIdenticalWherePlainAlgorithmConverges) {
  const Case cases[] = {{1, 0.5, 0, 1},     {3, 0, 0, 1},       {10, -0.5, 0, 1},
                        {40, 2, 0, 1},      {150, 0, 0, 1},     {170, 3.7, 0, 1},
                        {200, 3.7, 0, 1},   {200, 20, 0, 1},    {240, 40, 0, 1},
                        {1, 0, 0, 0},       {7, -0.9, 2.5, 0},  {100, 0.5, 0.5, 0},
                        {400, 3, -0.7, 0},  {1000, 40, 19.8, 0}};
  int rescaled = 0;
  int recovered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " alf " << c.alf << " bet " << c.bet
                                    << " confl " << c.confl);
    std::vector<double> x(c.n), w(c.n), px(c.n), pw(c.n);
    ASSERT_TRUE(plain_engine::gauss_master({c.n, c.alf, c.bet, c.confl}, px.data(), pw.data()));
    gauss_master(c.n, c.alf, c.bet, c.confl, x.data(), w.data());
    EXPECT_EQ(0, std::memcmp(x.data(), px.data(), c.n * sizeof(double)));
    const Recurrence rec = gamma_recurrence(c.n + 2, c.alf);
    for (int i = 0; i < c.n; ++i) {
      if (pw[i] != 0) {
        EXPECT_EQ(0, std::memcmp(&w[i], &pw[i], sizeof(double))) << i;
        continue;
      }
      ASSERT_NE(c.confl, 0);
      const Real weight = christoffel(rec, c.n, x[i]);
      if (weight > kSmallestCheckedWeight) {
        EXPECT_LE(std::fabs(double((w[i] - weight) / weight)), 1e-12) << i;
        ++recovered;
      } else {
        EXPECT_LE(std::fabs(double(w[i] - weight)), 1e-300) << i;
      }
    }
    const ormid::quad::RuleFamily rule{c.alf, c.bet, c.confl, c.n};
    if (ormid::quad::run_recurrence(rule, x[c.n - 1]).scale != 0) ++rescaled;
  }
  EXPECT_GE(rescaled, 3);
  EXPECT_GE(recovered, 5);
}

// Every kernel of the side-by-side recurrence gives the baseline kernel's
// nodes and weights to the bit: sizes that leave lanes idle, rescaled
// recurrences, Newton limit cycles, alf + bet = -1 and parameters without
// a rule.
TEST(EngineLimits, EveryLaneKernelGivesTheBaselineBits) {
  using ormid::quad::LaneKernel;
  const Case cases[] = {{1, 0.5, 0, 1},      {3, 0, 0, 1},         {9, -0.5, 0, 1},
                        {13, -0.9, 0, 1},    {40, -0.9, 0, 1},     {200, 20, 0, 1},
                        {300, 0, 0, 1},      {2, 0, 0, 0},         {7, -0.9, 2.5, 0},
                        {17, -0.5, -0.5, 0}, {400, 3, -0.7, 0},    {1000, -0.3, 1.5, 0},
                        {1000, 40, 19.8, 0}, {5, NAN, 0, 0},       {6, 1e300, 0, 1}};
  int compared = 0;
  for (LaneKernel kernel : {LaneKernel::kAvx2}) {
    if (!ormid::quad::kernel_available(kernel)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kernel " << int(kernel) << " n " << c.n << " alf "
                                      << c.alf << " bet " << c.bet << " confl " << c.confl);
      std::vector<double> x(c.n), w(c.n), bx(c.n), bw(c.n);
      ormid::quad::gauss_master_with(LaneKernel::kBaseline, c.n, c.alf, c.bet, c.confl,
                                     bx.data(), bw.data());
      ormid::quad::gauss_master_with(kernel, c.n, c.alf, c.bet, c.confl, x.data(), w.data());
      EXPECT_EQ(0, std::memcmp(x.data(), bx.data(), c.n * sizeof(double)));
      EXPECT_EQ(0, std::memcmp(w.data(), bw.data(), c.n * sizeof(double)));
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "only the baseline kernel runs on this processor";
}

// The safeguarded Newton step cycles on the largest zeros of many Laguerre
// rules (alf = -0.9 from n = 11); the bisection fallback still delivers
// the zero and its weight.
TEST(EngineLimits, LimitCyclesOfNewtonEndInAccurateZeros) {
  std::vector<double> px(11), pw(11);
  EXPECT_FALSE(plain_engine::gauss_master({11, -0.9, 0, 1}, px.data(), pw.data()));
  int cycling = 0;
  for (double alf : {-0.9, -0.5, 0.0, 3.7, 20.0}) {
    for (int n = 11; n <= 61; n += 5) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << alf);
      std::vector<double> x(n), w(n);
      if (!plain_engine::gauss_master({n, alf, 0, 1}, x.data(), w.data())) ++cycling;
      ormid::quad::laguerre(n, alf, x.data(), w.data());
      const Recurrence rec = gamma_recurrence(n + 2, alf);
      expect_nodes_and_weights(
          zip(x, w), [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
          [&](Real t) { return christoffel(rec, n, t); }, 1e-13, 1e-12);
    }
  }
  EXPECT_GE(cycling, 3);
}

// Laguerre beyond about 260 points and Hermite beyond about 530 overflow
// the unscaled recurrence; checked in full in the large-rule tests, here
// the sizes around those limits.
TEST(EngineLimits, SizesWhereTheUnscaledRecurrenceOverflows) {
  for (int n : {259, 261, 300}) {
    std::vector<double> x(n), w(n);
    ormid::quad::laguerre(n, 0.0, x.data(), w.data());
    const Recurrence rec = gamma_recurrence(n + 2, 0.0);
    expect_nodes_and_weights(
        zip(x, w), [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
        [&](Real t) { return christoffel(rec, n, t); }, 1e-13, 1e-12);
  }
}

// alf + bet = -1: the first recurrence step takes its limit, so these are
// ordinary beta rules.
TEST(EngineLimits, ParameterSumMinusOne) {
  for (double alf : {-0.5, -0.3, -0.999, -0.001}) {
    const double bet = -1 - alf;
    for (int n : {1, 2, 5, 30, 300}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " alf " << alf);
      std::vector<double> x(n), w(n);
      ormid::quad::jacobi(n, alf, bet, x.data(), w.data());
      const Recurrence rec = beta_recurrence(n + 2, alf, bet);
      expect_nodes_and_weights(
          zip(x, w), [&](Real t, Real& v, Real& s) { value_and_slope(rec, n, t, v, s); },
          [&](Real t) { return christoffel(rec, n, t); }, 1e-13, 1e-12);
      EXPECT_NEAR(weight_sum(zip(x, w)), 1.0, 1e-13);
    }
  }
  double x[1], w[1];
  gauss_master(1, -0.5, -0.5, 0, x, w);  // node u = 1/2 is t = 1
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(w[0], 1.0);
}

// A buffer with guard cells on both sides, all set to a sentinel.
struct Guarded {
  static constexpr int kGuard = 8;
  static constexpr double kSentinel = -12345.25;
  std::vector<double> cells;
  explicit Guarded(int n) : cells(n + 2 * kGuard, kSentinel) {}
  double* data() { return cells.data() + kGuard; }
  int written() const {
    int count = 0;
    for (double v : cells) count += std::memcmp(&v, &kSentinel, sizeof v) != 0;
    return count;
  }
  bool guards_intact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (cells[i] != kSentinel || cells[cells.size() - 1 - i] != kSentinel) return false;
    }
    return true;
  }
};

// The unchecked engine returns on parameters that are not numbers (or that
// lie so far out that no zero can be bracketed), with every node and weight
// NaN.
TEST(EngineLimits, ParametersThatAreNotNumbersEndTheCall) {
  const Case cases[] = {{5, NAN, 0, 1},      {5, NAN, 0, 0},      {5, 0, NAN, 0},
                        {5, INFINITY, 0, 1}, {5, -INFINITY, 0, 1}, {5, 0, INFINITY, 0},
                        {6, 1e300, 0, 1},    {8, -1, -1, 0},      {5, -1.5, -1.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alf " << c.alf << " bet " << c.bet << " confl "
                                    << c.confl);
    Guarded x(c.n), w(c.n);
    gauss_master(c.n, c.alf, c.bet, c.confl, x.data(), w.data());
    EXPECT_TRUE(x.guards_intact());
    EXPECT_TRUE(w.guards_intact());
    for (int i = 0; i < c.n; ++i) {
      EXPECT_TRUE(std::isnan(x.data()[i])) << i;
      EXPECT_TRUE(std::isnan(w.data()[i])) << i;
    }
  }
}

// Parameters outside the families' range reach the unchecked engine; it
// ends and writes only inside the arrays, whatever the values.
TEST(EngineLimits, OutOfRangeParametersEndTheCall) {
  const Case cases[] = {{5, -3, 0, 1},  {5, -3, 0.5, 0},  {8, -1, 0, 1},
                        {30, -7.5, 2, 0}, {40, -1.5, 0, 1}, {25, 2, -4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " alf " << c.alf << " bet " << c.bet);
    Guarded x(c.n), w(c.n);
    gauss_master(c.n, c.alf, c.bet, c.confl, x.data(), w.data());
    EXPECT_TRUE(x.guards_intact());
    EXPECT_TRUE(w.guards_intact());
  }
}

// n < 0 writes nothing: not the arrays, not the end weights, not the
// storage before the arrays that a negative odd Hermite size would reach.
TEST(EngineLimits, NegativeSizesWriteNothing) {
  for (int n : {-1, -2, -3, -7, INT_MIN}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    Guarded x(4), w(4), w0(1), w1(1);
    gauss_master(n, 0.5, 0.5, 0, x.data(), w.data());
    gauss_master(n, 0.5, 0.5, 1, x.data(), w.data());
    ormid::quad::jacobi(n, 0.5, 0.5, x.data(), w.data());
    ormid::quad::laguerre(n, 0.5, x.data(), w.data());
    ormid::quad::radau_jacobi(n, 0.5, 0.5, x.data(), w.data(), w0.data());
    ormid::quad::lobatto_jacobi(n, 0.5, 0.5, x.data(), w.data(), w0.data(), w1.data());
    ormid::quad::radau_laguerre(n, 0.5, x.data(), w.data(), w0.data());
    ormid::quad::hermite(n, 0.5, x.data(), w.data());
    ormid::quad::even_hermite(n, 0.5, x.data(), w.data());
    ormid::quad::odd_hermite(n, 0.5, x.data(), w.data(), w0.data());
    EXPECT_EQ(x.written() + w.written() + w0.written() + w1.written(), 0);
  }
}

}  // namespace
