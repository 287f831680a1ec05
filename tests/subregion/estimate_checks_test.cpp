// The checks on the subregion method's error estimate: the narrow-ridge
// allowance against the factor it reads, the pass checks on their own, and
// whole problems with closed-form orthant probabilities: nearly dependent
// rows the rule cannot resolve, estimates the passes scaled down, a pass
// that spent nothing, one rule application on the whole cube.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/subregion/estimate_checks.h"
#include "mvt/subregion/subregion_driver.h"

namespace {

using ormid::subregion::checked_pass_estimate;
using ormid::subregion::LastPass;
using ormid::subregion::narrow_ridge_allowance;

constexpr double kPi = 3.141592653589793;

ormid::classic::ClassicLibraryState g_classic{};
ormid::subregion::SubregionState g_subregion{};

struct Outcome {
  double errest, value;
  int status;
};

Outcome equicorrelated_orthant(int n, int nu, double r, double epsabs) {
  const std::vector<double> zero(n, 0), corr(n * (n - 1) / 2 + 1, r);
  const std::vector<int> codes(n, 0);
  Outcome o{};
  ormid::subregion::subregion_probability(g_subregion, g_classic, n, nu, zero.data(), zero.data(),
                                          codes.data(), corr.data(), 1000000, epsabs, 0,
                                          &o.errest, &o.value, &o.status);
  return o;
}

double allowance_after_setup(int n, const std::vector<double>& corr, const std::vector<int>& codes) {
  const std::vector<double> lower(n, -1), upper(n, 1);
  ormid::classic::SeparationIntegrand s{};
  int infis = 0;
  double d = 0, e = 0;
  ormid::classic::setup_integrand(s, n, 3, corr.data(), lower.data(), upper.data(), codes.data(),
                                  &infis, &d, &e);
  return narrow_ridge_allowance(s);
}

TEST(NarrowRidge, AllowanceFollowsTheConditionalDeviation) {
  // Two variables: the second row's conditional deviation is sqrt(1 - r^2).
  for (double r : {0.99995, 0.999999, -0.9999999}) {
    const double c = std::sqrt(1 - r * r);
    const double per_limit = c / (kPi * std::sqrt(1 - c * c));
    EXPECT_NEAR(allowance_after_setup(2, {r}, {0, 0}), per_limit, 1e-6 * per_limit) << r;
    EXPECT_NEAR(allowance_after_setup(2, {r}, {2, 2}), 2 * per_limit, 2e-6 * per_limit) << r;
  }
  // Rows farther from dependent, and an exactly dependent row (joined as a
  // constraint, no ridge), add nothing.
  EXPECT_EQ(allowance_after_setup(2, {0.9999}, {2, 2}), 0.0);
  EXPECT_EQ(allowance_after_setup(3, {0.5, 0.5, 0.5}, {2, 2, 2}), 0.0);
  EXPECT_EQ(allowance_after_setup(2, {1.0}, {2, 2}), 0.0);
}

TEST(PassChecks, RaiseOnlyWhatTheyDistrust) {
  LastPass fresh;  // the fresh start met the tolerance: its own estimate stands
  fresh.integrator_error = 5;
  EXPECT_EQ(checked_pass_estimate(1, fresh), 1.0);

  LastPass pass;
  pass.continued = true;
  pass.earlier_estimate = 9;
  pass.integrator_error = 2;
  EXPECT_EQ(checked_pass_estimate(1, pass), 1.0);   // within a factor 2
  pass.integrator_error = 2.5;
  EXPECT_EQ(checked_pass_estimate(1, pass), 2.5);   // combined below half of it
  pass.spent_nothing = true;
  EXPECT_EQ(checked_pass_estimate(1, pass), 9.0);   // the estimate before the idle pass
  pass.earlier_estimate = 0.5;
  EXPECT_EQ(checked_pass_estimate(1, pass), 2.5);
}

TEST(NarrowRidge, StatusZeroCoversTheClosedFormNearDependence) {
  // Orthants 1/4 + asin(r)/(2 pi) (two variables) and 1/8 + 3 asin(r)/(4 pi)
  // (three, all correlations r), for every nu. Before the checks each of
  // these came back with status 0 and an error estimate below the actual
  // error, by up to 13 orders of magnitude.
  int status_zero = 0;
  for (double r : {0.99999, 0.999999, 0.9999999}) {
    for (int nu : {1, 4, 30}) {
      for (double epsabs : {1e-3, 1e-4, 1e-6, 1e-8}) {
        for (int n : {2, 3}) {
          const double exact = n == 2 ? 0.25 + std::asin(r) / (2 * kPi)
                                      : 0.125 + 3 * std::asin(r) / (4 * kPi);
          const Outcome o = equicorrelated_orthant(n, nu, r, epsabs);
          const auto where = ::testing::Message() << "n " << n << " nu " << nu << " r " << r
                                                  << " epsabs " << epsabs << " errest "
                                                  << o.errest;
          ASSERT_TRUE(o.status == 0 || o.status == 1) << where;
          EXPECT_NEAR(o.value, exact, o.errest) << where;
          status_zero += o.status == 0;
        }
      }
    }
  }
  EXPECT_GT(status_zero, 0);  // loose tolerances are still met
}

TEST(PassChecks, EstimatesThatMissedTheActualError) {
  // Three variables of correlation 0.999, nu 3, epsabs 1e-5: the pass that
  // ended it spent nothing, after one whose combined estimate (2.9e-5)
  // missed the tolerance; reported before as 2.5e-6 with status 0, against
  // an actual error of 2.0e-5.
  const double exact = 0.125 + 3 * std::asin(0.999) / (4 * kPi);
  Outcome o = equicorrelated_orthant(3, 3, 0.999, 1e-5);
  EXPECT_EQ(o.status, 1);
  EXPECT_NEAR(o.value, exact, o.errest);
  EXPECT_GT(std::fabs(o.value - exact), 1e-5);
  // Correlation 0.5, nu 3: the combined estimate 4.2e-6 is below half the
  // integrator's own 8.9e-6; the actual error is 5.2e-6, the tolerance met.
  o = equicorrelated_orthant(3, 3, 0.5, 1e-5);
  EXPECT_EQ(o.status, 0);
  EXPECT_NEAR(o.value, 0.25, o.errest);
  EXPECT_GT(std::fabs(o.value - 0.25), 4.2e-6);
}

TEST(PassChecks, OneRuleApplicationIsCheckedOnTheHalvedCube) {
  // The fresh start meets the tolerance on the whole cube; its null rules
  // alone gave 8.2e-5 (three variables, correlation 0.99, nu 4) and 2.2e-7
  // (two, 0.5, nu 1) against actual errors of 6.4e-4 and 3.7e-7. Checked,
  // the first misses the tolerance 1e-3 (status 1), the second meets it.
  struct Case {
    int n, nu;
    double r, exact, old_errest;
  };
  for (const Case c : {Case{3, 4, 0.99, 0.125 + 3 * std::asin(0.99) / (4 * kPi), 8.2e-5},
                       Case{2, 1, 0.5, 1.0 / 3, 2.2e-7}}) {
    const Outcome o = equicorrelated_orthant(c.n, c.nu, c.r, 1e-3);
    EXPECT_TRUE(o.status == 0 || o.status == 1) << c.n;
    EXPECT_GT(std::fabs(o.value - c.exact), c.old_errest) << c.n;
    EXPECT_NEAR(o.value, c.exact, o.errest) << c.n;
  }
}

}  // namespace
