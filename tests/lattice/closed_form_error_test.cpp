// The two-variable closed forms of the lattice integrator: far-tail t
// rectangles against 20-digit values (tools/reference/bivariate_t_tail.py),
// and pairs whose correlation is close to 1 in size against the orthant
// formula 1/4 + asin(r)/(2 pi), which holds for the normal and every t.
#include <gtest/gtest.h>

#include <cmath>

#include "mvt/lattice/integrand.h"

namespace {

using ormid::lattice::IntegrandState;

struct TailCase {
  int nu;
  double lower[2], upper[2];
  int codes[2];
  double r, probability;
};
const TailCase kTails[] = {
#include "reference/bivariate_t_tail_values.inc"
};

struct Answer {
  int nd = -1, status = -1;
  double value = -7, errest = -7;
};

Answer closed_form(int n, int nu, const double* lower, const double* upper, const int* codes,
                   const double* corr) {
  static IntegrandState s;
  const double dl[3] = {0, 0, 0};
  Answer a;
  a.status = ormid::lattice::setup_integrand(s, n, nu, corr, lower, upper, dl, codes, &a.nd,
                                             &a.value, &a.errest);
  return a;
}

TEST(TwoVariableClosedForm, TailErrorCoversTheTFormula) {
  // ormid mvt --nu 2 --lower -1,-inf --upper 1,-1e9 gave -3.2e-10 with
  // error 1e-15; far in a tail the even-nu formula is good to about 1e-9.
  for (const TailCase& c : kTails) {
    const Answer a = closed_form(2, c.nu, c.lower, c.upper, c.codes, &c.r);
    SCOPED_TRACE(testing::Message() << "nu " << c.nu << " upper " << c.upper[0] << ", "
                                    << c.upper[1] << " r " << c.r);
    ASSERT_EQ(a.nd, 0);
    EXPECT_EQ(a.status, 0);
    EXPECT_GE(a.value, 0.0);
    EXPECT_LE(std::fabs(a.value - c.probability), a.errest);
    EXPECT_LE(a.errest, 1e-7);
  }
}

TEST(TwoVariableClosedForm, OrdinaryLimitsKeepTheirError) {
  const double lower[2] = {-1.0, -0.5}, upper[2] = {1.2, 2.0}, r = 0.3;
  const int codes[2] = {2, 2};
  for (int nu : {1, 2, 3, 4, 7, 12, 30, 72}) {
    EXPECT_EQ(closed_form(2, nu, lower, upper, codes, &r).errest, 1e-15) << nu;
  }
  // Above that the rounding of the nu/2 terms counts.
  EXPECT_GT(closed_form(2, 1000, lower, upper, codes, &r).errest, 1e-14);
}

TEST(TwoVariableClosedForm, NearlyDependentPairUsesItsCorrelation) {
  // |r| from about 0.999998 on was joined as if it were 1: the orthant of
  // r = 0.999998 came back 0.5 with error 2e-16 instead of 0.49968.
  const double zero[2] = {0, 0};
  const int codes[2] = {1, 1};
  for (int nu : {0, 3, 8}) {
    for (double r : {0.999998, 0.9999995, 1 - 1e-12, -0.999998, -(1 - 1e-12)}) {
      const Answer a = closed_form(2, nu, zero, zero, codes, &r);
      const double expected = 0.25 + std::asin(r) / (2 * M_PI);
      EXPECT_EQ(a.nd, 0);
      EXPECT_NEAR(a.value, expected, 4e-15) << "nu " << nu << " r " << r;
      EXPECT_LE(std::fabs(a.value - expected), a.errest + 3e-15) << "nu " << nu << " r " << r;
    }
    // Exactly 1: the joined interval, as before.
    const double one = 1.0;
    const Answer a = closed_form(2, nu, zero, zero, codes, &one);
    EXPECT_EQ(a.value, 0.5);
    EXPECT_EQ(a.errest, 2e-16);
  }
  // The pair among doubly infinite variables.
  const double lower[3] = {0, 0, 0}, corr[3] = {0.2, 0.1, 0.999998};
  const int c3[3] = {-1, 1, 1};
  const Answer a = closed_form(3, 0, lower, lower, c3, corr);
  EXPECT_EQ(a.nd, 0);
  EXPECT_NEAR(a.value, 0.25 + std::asin(0.999998) / (2 * M_PI), 4e-15);
}

}  // namespace
