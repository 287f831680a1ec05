// Closed forms, the chi transform and the sequential conditioning integrand.
#include <gtest/gtest.h>

#include <cmath>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "mvt/lattice/chi_quantile.h"
#include "mvt/lattice/integrand.h"
#include "reference_math.h"

namespace {

using ormid::lattice::IntegrandState;
using ormid::lattice::setup_integrand;
using ormid_test::Real;

// The defaults are results that no test here expects, so an output that setup_integrand leaves
// unwritten fails the check on it.
struct SetupResult {
  int nd = -1, status = -1;
  double value = -7, errest = -7;
};

// The argument order differs from setup_integrand: codes come before correlations here, and the
// shift dl comes last.
SetupResult run_setup(IntegrandState& s, int n, int nu, const double* lower, const double* upper,
                const int* infi, const double* corr, const double* dl) {
  SetupResult r;
  r.status = setup_integrand(s, n, nu, corr, lower, upper, dl, infi, &r.nd, &r.value, &r.errest);
  return r;
}

TEST(ClosedForms, NoFiniteLimitOneVariableAndDependentPairs) {
  // One state serves every call in the test, so each setup must overwrite whatever the previous
  // problem left in it.
  IntegrandState s;
  const double none[3] = {0, 0, 0};
  {
    // Code -1 makes the limits irrelevant. If these zeros were read as the interval (0, 0), the
    // value would be 0 instead of 1.
    const double lo[3] = {0, 0, 0}, up[3] = {0, 0, 0}, corr[3] = {0.5, 0.5, 0.5};
    const int codes[3] = {-1, -1, -1};
    const SetupResult r = run_setup(s, 3, 0, lo, up, codes, corr, none);
    EXPECT_EQ(r.nd, 0);
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.errest, 0.0);
    EXPECT_EQ(r.status, 0);
  }
  struct Case {
    const char* name;
    int n, nu;
    double lo[2], up[2];
    int codes[2];
    double corr, dl[2], expected;
  };
  const Real P196 = ormid_test::normal_cdf_ref(1.96) - ormid_test::normal_cdf_ref(-1.96);
  // Shifts are subtracted from the limits: (-1, 1.5) less 0.5 is (-1.5, 1). With correlation 1 the
  // intervals intersect first: (-1, 1) and (0, 2) give (0, 1), less 0.2 is (-0.2, 0.8), while (0,
  // 1) and (2, 3) share nothing and give 0. With correlation -1, X2 < 0.25 means X1 > -0.25,
  // leaving (-0.25, 0.5).
  const Case cases[] = {
      {"one normal", 1, 0, {-1.96, 0}, {1.96, 0}, {2, 0}, 0, {0, 0}, double(P196)},
      {"one shifted normal", 1, 0, {-1, 0}, {1.5, 0}, {2, 0}, 0, {0.5, 0},
       double(ormid_test::normal_cdf_ref(1.0) - ormid_test::normal_cdf_ref(-1.5))},
      {"one t upper tail", 1, 4, {0.7, 0}, {0, 0}, {1, 0}, 0, {0, 0},
       1 - ormid::student_cdf(4, 0.7)},
      {"reversed interval is empty", 1, 0, {1, 0}, {-1, 0}, {2, 0}, 0, {0, 0}, 0.0},
      {"pair with correlation 1, empty join", 2, 0, {0, 2}, {1, 3}, {2, 2}, 1.0, {0, 0}, 0.0},
      {"pair with correlation 1, shifted join", 2, 0, {-1, 0}, {1, 2}, {2, 2}, 1.0, {0.2, 0.2},
       double(ormid_test::normal_cdf_ref(0.8) - ormid_test::normal_cdf_ref(-0.2))},
      {"pair with correlation -1, codes 0 and 0", 2, 0, {0, 0}, {0.5, 0.25}, {0, 0}, -1.0, {0, 0},
       double(ormid_test::normal_cdf_ref(0.5) - ormid_test::normal_cdf_ref(-0.25))},
  };
  for (const Case& c : cases) {
    const double corr[1] = {c.corr};
    const SetupResult r = run_setup(s, c.n, c.nu, c.lo, c.up, c.codes, corr, c.dl);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.nd, 0) << c.name;
    EXPECT_NEAR(r.value, c.expected, 2e-15) << c.name;
    EXPECT_EQ(r.errest, 2e-16) << c.name;
  }
}

// The error of 1e-15 tells this path from the joined single interval, which reports 2e-16.
TEST(ClosedForms, BivariateUsesTheBivariateRectangle) {
  IntegrandState s;
  const double lo[2] = {-0.4, -1.1}, up[2] = {1.2, 0.9}, corr[1] = {0.45}, dl[2] = {0, 0};
  const int codes[2] = {2, 0};
  for (int nu : {0, 5}) {
    const SetupResult r = run_setup(s, 2, nu, lo, up, codes, corr, dl);
    EXPECT_EQ(r.nd, 0);
    EXPECT_EQ(r.errest, 1e-15);
    EXPECT_NEAR(r.value, ormid::bivariate_rectangle(nu, lo, up, codes, 0.45), 1e-14) << nu;
  }
}

TEST(ClosedForms, NonCentralTAndLargerProblemsGoToTheLatticeRule) {
  IntegrandState s;
  const double lo[3] = {-1, -1, -1}, up[3] = {1, 1, 1}, corr[3] = {0.3, 0.3, 0.3};
  const int codes[3] = {2, 2, 2};
  const double dl[3] = {0.5, 0, 0}, zero[3] = {0, 0, 0};
  // The shift alone keeps this one-variable t out of the closed form. The dimension is n - 1 plus
  // 1 when nu > 0, here 0 + 1; the calls below give 2 + 0 and 2 + 1.
  SetupResult r = run_setup(s, 1, 3, lo, up, codes, corr, dl);
  EXPECT_EQ(r.nd, 1);
  EXPECT_EQ(s.snu, std::sqrt(3.0));
  r = run_setup(s, 3, 0, lo, up, codes, corr, zero);
  EXPECT_EQ(r.nd, 2);  // the last block needs no coordinate
  r = run_setup(s, 3, 2, lo, up, codes, corr, zero);
  EXPECT_EQ(r.nd, 3);  // one more for the chi variate
  // The determinant is 1 - 3 * 0.81 - 2 * 0.729 = -2.888, so no covariance matrix has these
  // correlations.
  const double indefinite[3] = {0.9, 0.9, -0.9};
  r = run_setup(s, 3, 0, lo, up, codes, indefinite, zero);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(r.errest, 1.0);
}

// P(chi_nu > r) = Q(nu/2, r^2/2), by the incomplete gamma series.
Real chi_tail(int nu, Real r) {
  const Real a = nu / 2.0L, x = r * r / 2;
  // At r = 0 the whole distribution lies above, and returning early avoids log(0) below.
  if (x <= 0) return 1;
  Real term = 1 / a, sum = term;
  // Terms grow while a + k < x and shrink afterwards. The stopping test cannot hold during the
  // growth, because the newest term is then the largest in the sum.
  for (int k = 1; k < 2000; ++k) {
    term *= x / (a + k);
    sum += term;
    if (term < sum * 1e-21L) break;
  }
  // The factor is formed in logarithms because for nu = 3000 the power x^1500 is far beyond a
  // double. For nu = 2 the result reduces to exp(-r^2/2), the formula inverted in the test below.
  return 1 - std::exp(-x + a * std::log(x) - std::lgamma(a)) * sum;
}

TEST(ChiQuantile, InvertsTheChiTail) {
  ormid::lattice::ChiCache cache;
  for (double p : {0.3, 0.01}) {
    // One degree of freedom is the size of a normal, with tail 2 * Phi(-r), hence p / 2.
    EXPECT_DOUBLE_EQ(ormid::lattice::chi_upper_quantile(cache, 1, p), -ormid::normal_quantile(p / 2));
    EXPECT_DOUBLE_EQ(ormid::lattice::chi_upper_quantile(cache, 2, p), std::sqrt(-2 * std::log(p)));
  }
  for (int nu : {3, 5, 8}) EXPECT_EQ(ormid::lattice::chi_upper_quantile(cache, nu, 1.0), 0.0);
  for (int nu : {3, 4, 5, 7, 10, 25, 60, 200, 1000, 3000}) {
    for (double p : {1e-9, 1e-4, 0.02, 0.25, 0.5, 0.8, 0.999, 1 - 1e-7}) {
      const double r = ormid::lattice::chi_upper_quantile(cache, nu, p);
      const double q = double(chi_tail(nu, r));
      // Within the 1e-6 step of the corrections, and close in relative
      // terms in both tails.
      EXPECT_NEAR(q, p, 1e-6) << "nu " << nu << " p " << p;
      // The bound scales with the smaller tail: p = 1e-9 must be met within 1e-12. Between 0.001
      // and 0.999 the absolute bound above is the stricter one.
      EXPECT_NEAR(q, p, 1e-3 * std::fmin(p, 1 - p)) << "nu " << nu << " p " << p;
    }
  }
  // The cached constant follows the degrees of freedom.
  EXPECT_EQ(cache.no, 3000);
  const double median5 = ormid::lattice::chi_upper_quantile(cache, 5, 0.5);
  EXPECT_EQ(cache.no, 5);
  EXPECT_NEAR(double(chi_tail(5, median5)), 0.5, 1e-9);
}

// The correction step as written: the plain series recurrence in doubles.
double plain_chi_correction(double lkn, int nu, double p, double r, double* pf_out) {
  const double rr = r * r;
  double pf = 1;
  // Nested evaluation from the highest power down: nu = 6 gives 1 + rr/2 + rr^2/8. Keep the
  // grouping (rr * pf) / i, since the result is compared for exact equality.
  for (int i = nu - 2; i >= 2; i -= 2) pf = (rr * pf) / i + 1;
  *pf_out = pf;
  double df;
  // For even nu the series times exp(-rr/2) is the whole tail; odd nu also has the normal part 2 *
  // Phi(-r). Taking log(pf) lets a huge series and a tiny exponential cancel before exp is called.
  if (nu % 2 == 0) {
    df = p - std::exp(std::log(pf) - rr / 2);
  } else {
    df = (p - 2 * ormid::normal_cdf(-r)) - std::exp(std::log(0.7978845608028654 * r * pf) - rr / 2);
  }
  // Dividing by the density turns the error in probability into a step in r. The next line adds
  // the second-order term; a tail that is too small gives a positive df and so lowers r.
  df = df / std::exp(lkn + (nu - 1) * std::log(r) - rr / 2);
  return r - df * (1 - df * (r - (nu - 1) / r) / 2);
}

TEST(ChiQuantile, CorrectionIsThePlainRecurrenceWhereverItFits) {
  // Degrees of freedom and points where the series passes 1e300 without
  // overflowing: the guard against overflow must not change a bit there.
  struct Case {
    int nu;
    double p, r;
  };
  const Case cases[] = {{1256, 0.001, 37.637921154389652},
                        {1279, 0.011, 37.385346937709357},
                        {1401, 0.561, 37.312545992294361}};
  for (const Case& c : cases) {
    // This is the log of the density's constant, built as the correction expects it: nu = 6
    // subtracts log 4 and log 2, nu = 7 subtracts log 5 and log 3 before the extra odd term.
    double lkn = 0;
    for (int i = c.nu - 2; i >= 2; i -= 2) lkn = lkn - std::log(double(i));
    if (c.nu % 2 == 1) lkn = lkn + -0.22579135264472744;
    double pf;
    const double expected = plain_chi_correction(lkn, c.nu, c.p, c.r, &pf);
    // These two checks keep each case in the narrow band it is meant for: the series has passed
    // 1e300, yet its product with r still fits in a double.
    ASSERT_GT(pf, 1e300) << "nu " << c.nu;
    ASSERT_TRUE(std::isfinite(0.7978845608028654 * c.r * pf)) << "nu " << c.nu;
    EXPECT_EQ(ormid::lattice::chi_quantile_correction(lkn, c.nu, c.p, c.r), expected)
        << "nu " << c.nu;
  }
}

TEST(SequentialConditioning, FactorsThatDoNotInvolveLaterVariables) {
  // Two independent rows: the value is the product of the two interval
  // probabilities whatever the point; an empty block gives 0.
  const double a[2] = {-1, 0.5}, b[2] = {1, 2}, dl[2] = {0, 0}, cov[3] = {1, 0, 1};
  const int infi[2] = {2, 2};
  double y[2], di, ei;
  int ny;
  // One coordinate is enough for two rows, since the last block is never sampled. The zero in cov
  // keeps the first variable out of the second row's limits.
  const double x[1] = {0.3};
  const double v = ormid::lattice::sequential_conditioning(2, x, 1.0, dl, infi, a, b, cov, y, &di, &ei, &ny);
  const Real expected = (ormid_test::normal_cdf_ref(1) - ormid_test::normal_cdf_ref(-1)) *
                        (ormid_test::normal_cdf_ref(2) - ormid_test::normal_cdf_ref(0.5));
  EXPECT_NEAR(v, double(expected), 1e-15);
  EXPECT_EQ(ny, 2);
  // The first interval becomes (-1, -2), so evaluation ends before any block is completed and ny
  // stays 0, against 2 above.
  const double b_empty[2] = {-2, 2};
  EXPECT_EQ(ormid::lattice::sequential_conditioning(2, x, 1.0, dl, infi, a, b_empty, cov, y, &di, &ei, &ny), 0.0);
  EXPECT_EQ(ny, 0);
}

}  // namespace
