// The subregion method on whole problems: out-of-range and trivial cases,
// budgets below one rule application, the passes' termination, repeatable
// results, and accuracy against independent probabilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/t_functions.h"
#include "mvt/subregion/adaptive_integrator.h"
#include "mvt/subregion/basic_rule.h"
#include "mvt/subregion/estimate_checks.h"
#include "mvt/subregion/subregion_driver.h"

namespace {

using ormid::classic::ClassicLibraryState;
using ormid::subregion::SubregionState;

ClassicLibraryState g_classic{};
SubregionState g_subregion{};

struct Problem {
  int n;
  int nu;
  std::vector<double> lower, upper;
  std::vector<int> infi;
  std::vector<double> corr;
};

struct Result {
  double errest = -9, value = -9;
  int status = -9;
};

Result solve(const Problem& p, int maxevl, double epsabs, double epsrel) {
  Result r;
  ormid::subregion::subregion_probability(g_subregion, g_classic, p.n, p.nu, p.lower.data(),
                                          p.upper.data(), p.infi.data(), p.corr.data(), maxevl,
                                          epsabs, epsrel, &r.errest, &r.value, &r.status);
  return r;
}

// Equicorrelated problem with the same limits on every variable.
Problem uniform_problem(int n, int nu, double lo, double up, int code, double rho) {
  return {n, nu, std::vector<double>(n, lo), std::vector<double>(n, up),
          std::vector<int>(n, code), std::vector<double>(n * (n - 1) / 2, rho)};
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SubregionMethod, OutOfRangeDimensionOrDegreesOfFreedom) {
  const Problem ok = uniform_problem(3, 3, -1, 1, 2, 0.3);
  for (const auto& [n, nu] : std::vector<std::pair<int, int>>{{0, 3}, {21, 3}, {-4, 3},
                                                              {3, 0}, {3, -2}}) {
    Problem p = uniform_problem(std::max(n, 1) > 20 ? 21 : 3, nu, -1, 1, 2, 0.3);
    p.n = n;
    const Result r = solve(p, 10000, 1e-4, 0);
    EXPECT_EQ(r.status, 2) << n << " " << nu;
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.errest, 1.0);
  }
  EXPECT_NE(solve(ok, 10000, 1e-4, 0).status, 2);
}

TEST(SubregionMethod, ProblemsThatNeedNoIntegration) {
  Problem none = uniform_problem(4, 5, 0, 0, -1, 0.2);
  none.infi[2] = -7;
  Result r = solve(none, 0, 0, 0);
  EXPECT_EQ(r.value, 1.0);
  EXPECT_EQ(r.errest, 0.0);
  EXPECT_EQ(r.status, 0);

  // One variable with a finite limit: its t interval probability, whatever
  // the budget.
  Problem one = uniform_problem(3, 5, 0, 0, -1, 0.4);
  one.infi[1] = 2;
  one.lower[1] = -0.5;
  one.upper[1] = 1.5;
  r = solve(one, 0, 0, 0);
  EXPECT_EQ(r.value, ormid::classic::t_cdf(5, 1.5) - ormid::classic::t_cdf(5, -0.5));
  EXPECT_EQ(r.errest, 2.000000033724767e-16);
  EXPECT_EQ(r.status, 0);
}

TEST(SubregionMethod, OrthantProbabilities) {
  // Orthant probabilities of every central t with these correlations:
  // 1/4 + asin(r)/(2 pi) in two variables, 1/8 + 3 asin(r)/(4 pi) in three.
  for (int nu : {1, 2, 3, 4, 10}) {
    const Result two = solve(uniform_problem(2, nu, 0, 0, 0, 0.5), 100000, 1e-6, 0);
    EXPECT_EQ(two.status, 0) << nu;
    EXPECT_LE(two.errest, 1e-6);
    EXPECT_NEAR(two.value, 1.0 / 3, 2e-6) << nu;
    // With nu = 1 the passes end on one that spent nothing after a pass
    // whose combined estimate missed the tolerance: status 1.
    const Result three = solve(uniform_problem(3, nu, 0, 0, 0, 0.5), 100000, 1e-6, 0);
    EXPECT_EQ(three.status, nu == 1 ? 1 : 0) << nu;
    EXPECT_NEAR(three.value, 0.25, 2e-6) << nu;
    EXPECT_NEAR(three.value, 0.25, three.errest) << nu;
  }
}

TEST(SubregionMethod, BudgetBelowOneRuleApplicationGivesNoEstimate) {
  // Leave a region store in the work array first: the refused problem must
  // not pick it up.
  const Problem earlier = uniform_problem(3, 4, -1, 2, 2, 0.6);
  ASSERT_EQ(solve(earlier, 50000, 1e-6, 0).status, 0);
  struct Case {
    int n;
    int maxevl;
  };
  // Integration dimension n - 1; one rule application costs 9 (dimension 1),
  // 21 (2), 2^11 + 287 (11), 601 (12).
  for (const Case c : std::vector<Case>{{2, 8}, {2, 0}, {2, -5}, {3, 20}, {3, -2147483647 - 1},
                                        {12, 2334}, {13, 600}}) {
    const Result r = solve(uniform_problem(c.n, 4, -1, 2, 2, 0.6), c.maxevl, 1e-6, 0);
    EXPECT_EQ(r.status, 2) << c.n << " " << c.maxevl;
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.errest, 1.0);
  }
  // One rule application's worth is enough for an estimate.
  for (const Case c : std::vector<Case>{{2, 9}, {3, 21}, {13, 601}}) {
    const Result r = solve(uniform_problem(c.n, 4, -1, 2, 2, 0.6), c.maxevl, 1e-6, 0);
    EXPECT_NE(r.status, 2) << c.n;
    EXPECT_GT(r.value, 0.0);
    EXPECT_LT(r.value, 1.0);
  }
}

TEST(SubregionMethod, RepeatedCallsAreBitIdentical) {
  Problem p = uniform_problem(6, 3, -1.5, 1.0, 2, 0.35);
  p.infi[1] = 0;
  p.infi[4] = 1;
  p.infi[5] = -1;
  const Result a = solve(p, 30000, 1e-5, 0);
  solve(uniform_problem(4, 7, -0.5, 0.5, 2, -0.2), 20000, 1e-5, 0);  // something else between
  const Result b = solve(p, 30000, 1e-5, 0);
  EXPECT_TRUE(same_bits(a.value, b.value));
  EXPECT_TRUE(same_bits(a.errest, b.errest));
  EXPECT_EQ(a.status, b.status);
}

// The passes exactly as the method describes them, without any stop for a
// pass that spends nothing, and with the checks of estimate_checks.h on the
// result; `ended` is false when `max_passes` ran out.
struct Unguarded {
  bool ended;
  Result result;
  int passes;
};

Unguarded unguarded_passes(const Problem& p, int maxevl, double epsabs, double epsrel,
                           int max_passes) {
  using namespace ormid::subregion;
  static ClassicLibraryState classic{};
  static SubregionState sub{};
  Unguarded u{true, {}, 0};
  Result& r = u.result;
  int infis;
  double d = 0, e = 0;
  ormid::classic::setup_integrand(classic.integrand, p.n, p.nu, p.corr.data(), p.lower.data(),
                                  p.upper.data(), p.infi.data(), &infis, &d, &e);
  const int dim = p.n - infis - 1;
  const Integrand f{[](void* c, int dm, const double* x) {
                      auto& s = *static_cast<ClassicLibraryState*>(c);
                      return ormid::classic::evaluate_integrand(s.integrand, s.density, dm, x);
                    },
                    &classic};
  const int64_t rulcls = rule_point_count(dim);
  int64_t maxcls = std::min<int64_t>(10 * rulcls, maxevl);
  int64_t totcls = 0;
  adapt(dim, &totcls, maxcls, f, epsabs, epsrel, kWorkLength, sub.work, sub.subdivision,
        &r.errest, &r.value, &r.status);
  if (!(r.errest > tolerance(epsabs, epsrel, r.value))) return u;
  LastPass last;
  last.continued = true;
  const auto checked = [&] {
    EXPECT_EQ(narrow_ridge_allowance(classic.integrand), 0.0);
    r.errest = checked_pass_estimate(r.errest, last);
    if (r.status == 0 && r.errest > tolerance(epsabs, epsrel, r.value)) r.status = 1;
    return u;
  };
  for (;;) {
    if (++u.passes > max_passes) {
      u.ended = false;
      return u;
    }
    const double oldval = r.value;
    last.earlier_estimate = r.errest;
    maxcls = std::max(2 * rulcls, std::min(3 * maxcls / 2, maxevl - totcls));
    int64_t newcls = -1;
    adapt(dim, &newcls, maxcls, f, epsabs, epsrel, kWorkLength, sub.work, sub.subdivision,
          &r.errest, &r.value, &r.status);
    totcls += newcls;
    last.spent_nothing = newcls == 0;
    last.integrator_error = r.errest;
    r.errest = std::fabs(r.value - oldval) +
               std::sqrt(static_cast<double>(rulcls) * (r.errest * r.errest) / totcls);
    if (r.errest <= tolerance(epsabs, epsrel, r.value)) {
      r.status = 0;
      return checked();
    }
    if (!(maxevl - totcls > 2 * rulcls)) return checked();
  }
}

TEST(SubregionMethod, EveryCallEndsAndEndingCallsKeepTheirResults) {
  // With two variables the integration dimension is 1: the axis choice
  // spends nothing, and once the store is full a refinement can cost more
  // than a pass may spend. Such a pass spends nothing and changes nothing,
  // and without a stop the same pass would repeat for ever. Every call must
  // end; calls that end anyway keep their results to the bit.
  Problem bivariate = uniform_problem(2, 4, -1, 1.5, 2, 0.7);
  bivariate.upper[0] = 0.5;
  const std::vector<Problem> problems = {bivariate, uniform_problem(2, 1, 0, 0, 0, 0.3),
                                         uniform_problem(3, 2, -1, 1, 2, 0.5),
                                         uniform_problem(5, 6, -2, 0.5, 2, -0.1)};
  int stuck = 0;
  for (const Problem& p : problems) {
    const int rulcls = ormid::subregion::rule_point_count(p.n - 1);
    for (int maxevl : {100, 3000, 20000, 24000, 30000, 100000, 1000000}) {
      if (maxevl < rulcls || (p.n > 3 && maxevl > 30000)) continue;
      for (double eps : {0.0, 1e-9, 1e-4}) {
        const Result r = solve(p, maxevl, eps, 0);
        const Unguarded u = unguarded_passes(p, maxevl, eps, 0, 20000);
        const auto where = ::testing::Message() << p.n << " " << maxevl << " " << eps;
        EXPECT_TRUE(same_bits(r.value, u.result.value)) << where;
        if (u.ended) {
          EXPECT_TRUE(same_bits(r.errest, u.result.errest)) << where;
          EXPECT_EQ(r.status, u.result.status) << where;
        } else {
          EXPECT_EQ(p.n, 2) << where;
          EXPECT_EQ(r.status, 1) << where;
          ++stuck;
        }
      }
    }
  }
  EXPECT_GE(stuck, 6);  // the fault is real for the larger budgets
}

TEST(SubregionMethod, PassLimitsGrowByHalfWithinTheBudget) {
  using ormid::subregion::next_pass_limit;
  EXPECT_EQ(next_pass_limit(90, 9, 100000, 90), 135);
  EXPECT_EQ(next_pass_limit(135, 9, 300, 225), 75);  // what is left
  EXPECT_EQ(next_pass_limit(135, 9, 230, 225), 18);  // at least two rule applications
  EXPECT_EQ(next_pass_limit(135, 9, 100, 225), 18);  // even past the budget
  // Near the 32-bit budget limit nothing wraps.
  const int64_t big = 2147483647;
  EXPECT_EQ(next_pass_limit(1200000000, 9, big, 0), 1800000000);
  EXPECT_EQ(next_pass_limit(1500000000, 9, big, 100), big - 100);
}

TEST(SubregionMethod, LargeBudgetsDoNotOverflowThePassLimits) {
  // A budget near the 32-bit limit: the passes end after a few thousand
  // evaluations (on one that spent nothing after a pass whose combined
  // estimate missed the tolerance, so status 1) without any count wrapping.
  const Result r = solve(uniform_problem(4, 3, -1, 1, 2, 0.4), 2147483647, 1e-5, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_LE(r.errest, 2e-5);
  EXPECT_NEAR(r.value, 0.2477, 1e-4);
}

// Central t rectangle probabilities with correlations lam_i lam_j, computed
// by tests/subregion/reference/product_correlation_t.py.
struct Reference {
  int n, nu;
  std::vector<double> lam, lower, upper;
  std::vector<int> codes;
  double probability;
};

const std::vector<Reference>& references() {
  static const std::vector<Reference> table = {
#include "reference/product_correlation_t.inc"
  };
  return table;
}

TEST(SubregionMethod, AgreesWithProductCorrelationProbabilities) {
  ASSERT_EQ(references().size(), 19u);
  for (const Reference& ref : references()) {
    Problem p{ref.n, ref.nu, ref.lower, ref.upper, ref.codes, {}};
    for (int i = 1; i < ref.n; ++i)
      for (int j = 0; j < i; ++j) p.corr.push_back(ref.lam[i] * ref.lam[j]);
    const double epsabs = 1e-5;
    const Result r = solve(p, 100000, epsabs, 0);
    const double actual = std::fabs(r.value - ref.probability);
    const auto where = ::testing::Message() << "n " << ref.n << " status " << r.status
                                            << " errest " << r.errest;
    // Up to seven variables the value is within a few tolerances; beyond,
    // the budget runs out first.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << where;
    EXPECT_LE(actual, ref.n <= 7 ? 3 * epsabs : 5e-3) << where;
    if (ref.n > 7) {
      EXPECT_EQ(r.status, 1) << where;
    }
    // The passes' combined estimate scales the integrator's own one down by
    // sqrt(rule cost / evaluations) and fell short of the actual error here
    // by up to a factor 2.2 (four to six variables); where it is below half
    // the integrator's own error that one is reported, and it covers.
    EXPECT_LE(actual, r.errest) << where;
  }
}

}  // namespace
