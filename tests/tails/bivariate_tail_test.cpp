// Bivariate normal and t rectangles against 30-digit values of
// reference/bivariate_values.py (orthants and rectangles far into both
// tails, real degrees of freedom), the error bound's promise, and
// properties of every bivariate distribution.
#include <gtest/gtest.h>

#include <math.h>

#include <cstdio>

#include "mvt/tails/bivariate_tails.h"
#include "mvt/tails/student_t.h"

namespace {

using namespace ormid::tails;

constexpr double INF = HUGE_VAL;

struct Reference {
  double a0, b0, a1, b1, rho, df, value;
};

const Reference kReferences[] = {
#include "reference/bivariate_values.inc"
};

TailProbability rectangle(double a0, double b0, double a1, double b1, double rho, double df) {
  const double lower[2] = {a0, a1}, upper[2] = {b0, b1};
  return bivariate_rectangle(lower, upper, rho, df == 0 ? INF : df);
}

TEST(BivariateTails, AgainstHighPrecisionValuesWithinTheirErrorBound) {
  double worst[2] = {0, 0};
  for (const Reference& r : kReferences) {
    const TailProbability p = rectangle(r.a0, r.b0, r.a1, r.b1, r.rho, r.df);
    const double e = fabs(p.value - r.value) / r.value;
    worst[r.df == 0 ? 0 : 1] = fmax(worst[r.df == 0 ? 0 : 1], e);
    EXPECT_LT(e, 1e-12) << r.a0 << " " << r.b0 << " " << r.a1 << " " << r.b1 << " rho " << r.rho
                        << " df " << r.df << ": " << p.value << " vs " << r.value;
    EXPECT_LE(fabs(p.value - r.value), p.error) << "the bound must cover the error: " << e;
    EXPECT_LT(p.error, 1e-11 * r.value) << "and be tight";
  }
  std::printf("largest relative error: normal %.2g, t %.2g\n", worst[0], worst[1]);
}

TEST(BivariateTails, OrthantsHaveTheirClosedFormAtEveryDegreesOfFreedom) {
  // P(X > 0, Y > 0) = 1/4 + asin(rho) / (2 pi), normal and t alike.
  for (double df : {0.3, 1.0, 2.5, 9.0, INF})
    for (double rho : {-0.99, -0.5, 0.0, 0.2, 0.75, 0.999999}) {
      const double want = 0.25 + asin(rho) / (2 * M_PI);
      EXPECT_NEAR(rectangle(0, INF, 0, INF, rho, df).value / want, 1, 1e-13) << df << " " << rho;
      EXPECT_NEAR(rectangle(-INF, 0, -INF, 0, rho, df).value / want, 1, 1e-13) << df << " " << rho;
    }
}

TEST(BivariateTails, DegenerateAndIndependentCases) {
  // rho = +-1: one variable is the other; rho = 0: the product.
  EXPECT_NEAR(rectangle(1, INF, 2, INF, 1, 5).value, t_upper(2, 5), 1e-16);
  EXPECT_NEAR(rectangle(1, INF, -INF, -2, -1, 5).value, t_upper(2, 5), 1e-16);
  EXPECT_EQ(rectangle(1, INF, -INF, 0, 1, 5).value, 0);
  EXPECT_DOUBLE_EQ(rectangle(20, INF, 30, INF, 0, 3.5).value, t_upper(20, 3.5) * t_upper(30, 3.5));
  EXPECT_EQ(rectangle(2, 1, 0, 1, 0.5, 4).value, 0);
  EXPECT_NEAR(rectangle(-INF, INF, -INF, INF, 0.3, 4).value, 1, 1e-14);
  // Nearly perfect correlation: the conditional interval is a step.
  const double near = rectangle(1, INF, 1, INF, 1 - 1e-12, INF).value;
  EXPECT_NEAR(near / rectangle(1, INF, 1, INF, 1, INF).value, 1, 1e-5);
}

TEST(BivariateTails, SymmetryAndMonotonicityFarOut) {
  for (double df : {1.5, 6.0, INF}) {
    double previous = 1;
    for (double h = 1; h < (df == INF ? 25 : 1e12); h *= 2.5) {
      const double p = rectangle(h, INF, h, INF, 0.6, df).value;
      EXPECT_GT(p, 0) << h;
      EXPECT_LT(p, previous) << h;
      previous = p;
      // Reflection of both variables, and exchange of the two.
      EXPECT_NEAR(rectangle(-INF, -h, -INF, -h, 0.6, df).value / p, 1, 1e-13);
      EXPECT_NEAR(rectangle(h, INF, 2 * h, INF, 0.6, df).value /
                      rectangle(2 * h, INF, h, INF, 0.6, df).value,
                  1, 1e-13);
    }
  }
}

}  // namespace
