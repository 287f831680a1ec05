/*
 * Checks the normal distribution function, its quantile and the Student t function at fixed
 * values, at the ends of their ranges and against the references in reference_math.h. The quantile
 * is tested by a round trip through the reference function, not through normal_cdf, so an error
 * shared by the two library routines cannot cancel out. The t tests cover small and moderate
 * degrees of freedom and rely on normal_cdf for the case of none. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mvt/dist/univariate.h"
#include "reference_math.h"

namespace {

using ormid::normal_cdf;
using ormid::normal_quantile;
using ormid::student_cdf;
using ormid_test::normal_cdf_ref;
using ormid_test::t_cdf_ref;

TEST(NormalCdf, ExactValuesAndCutoffs) {
  EXPECT_EQ(normal_cdf(0), 0.5);
  // Half a unit past 37 the result is exactly 0 or 1, with no tiny remainder.
  EXPECT_EQ(normal_cdf(-37.5), 0.0);
  EXPECT_EQ(normal_cdf(37.5), 1.0);
  EXPECT_GT(normal_cdf(-37), 0.0);  // 37 itself still goes through the continued fraction
  EXPECT_NEAR(normal_cdf(1.96), 0.975, 5e-4);
  EXPECT_NEAR(normal_cdf(-1.96), 1 - normal_cdf(1.96), 1e-16);
}

TEST(NormalCdf, AgreesWithErfcAcrossTheRange) {
  // The step is 1/16, which binary stores exactly, so z collects no rounding and lands on -37, 0
  // and 37 themselves.
  for (double z = -37; z <= 37; z += 0.0625) {
    const double ref = static_cast<double>(normal_cdf_ref(z));
    EXPECT_NEAR(normal_cdf(z), ref, 3e-16) << z;
    // Relative accuracy in the lower tail: about 15 digits down to z = -2,
    // 12 down to -4, and never worse than about 8 (near z = -8) further out.
    if (z < 0) {
      const double tol = z >= -2 ? 3e-15 : z >= -4 ? 1e-12 : 1e-8;
      EXPECT_NEAR(normal_cdf(z) / ref, 1.0, tol) << z;
    }
  }
}

TEST(NormalCdf, NotANumberPropagates) { EXPECT_TRUE(std::isnan(normal_cdf(NAN))); }

TEST(NormalQuantile, EdgeValues) {
  EXPECT_EQ(normal_quantile(0.5), 0.0);
  EXPECT_NEAR(normal_quantile(0.975), 1.96, 5e-3);
  // At and beyond the ends the quantile is the finite value -9 or 9, not an infinity. As 1e-300
  // gives about -37, the value at 0 lies above those for tiny p, and the function is not monotone
  // there.
  EXPECT_EQ(normal_quantile(0), -9);
  EXPECT_EQ(normal_quantile(1), 9);
  EXPECT_EQ(normal_quantile(-0.2), -9);
  EXPECT_EQ(normal_quantile(1.3), 9);
  EXPECT_NEAR(normal_quantile(1e-300), -37.0, 0.05);
  // Unlike normal_cdf, the quantile turns a NaN into some finite number.
  EXPECT_TRUE(std::isfinite(normal_quantile(NAN)));
}

TEST(NormalQuantile, InvertsTheNormalDistribution) {
  // Central, intermediate and far-tail branches.
  for (double p : {1e-300, 1e-200, 1e-100, 1e-30, 1e-12, 1e-5, 0.001, 0.02, 0.0749, 0.0751, 0.3,
                   0.5, 0.62, 0.9, 0.999}) {
    // The bound below grows with z: at p = 1e-300, z is about -37 and the relative tolerance about
    // 1.4e-12.
    const double z = normal_quantile(p);
    const auto back = normal_cdf_ref(z);
    // A relative error e in z moves the tail probability by about z*z*e.
    EXPECT_NEAR(static_cast<double>(back / p), 1.0, 1e-15 * (1 + z * z)) << p;
  }
}

TEST(StudentCdf, ClosedFormsAndNormalBranch) {
  for (int nu = 1; nu <= 30; ++nu) EXPECT_NEAR(student_cdf(nu, 0), 0.5, 1e-16) << nu;
  // With one degree of freedom the value is 1/2 + atan(t)/pi, which is 3/4 at t = 1.
  EXPECT_DOUBLE_EQ(student_cdf(1, 1), 0.75);
  // Zero or negative degrees of freedom select the normal distribution, to the bit.
  EXPECT_EQ(student_cdf(0, 1.3), normal_cdf(1.3));
  EXPECT_EQ(student_cdf(-3, 1.3), normal_cdf(1.3));
  EXPECT_NEAR(student_cdf(5, 2.5), 0.973, 5e-4);
  EXPECT_NEAR(student_cdf(4, 1), 0.813, 5e-4);
  // The true value is positive but far below the rounding of a sum near 1/2, so cancellation must
  // not leave a negative probability.
  EXPECT_GE(student_cdf(7, -1e10), 0.0);
}

TEST(StudentCdf, PointsWhoseSquareOverflowsAreInTheTails) {
  for (int nu : {1, 2, 3, 4, 7, 10}) {
    // 1e155 squared is 1e310, past the largest double (about 1.8e308), while the square of 1e150
    // used below is still finite.
    for (double t : {1e155, 1e300, static_cast<double>(INFINITY)}) {
      EXPECT_EQ(student_cdf(nu, t), 1.0) << nu << " " << t;
      EXPECT_EQ(student_cdf(nu, -t), 0.0) << nu << " " << t;
    }
    EXPECT_NEAR(student_cdf(nu, 1e150), 1.0, 1e-15) << nu;
  }
}

TEST(StudentCdf, AgreesWithIncompleteBeta) {
  // A fixed seed makes a failing point come back on the next run.
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> point(-12, 12);
  for (int nu : {1, 2, 3, 4, 5, 6, 9, 10, 17, 30, 101}) {
    for (int i = 0; i < 40; ++i) {
      const double t = point(rng);
      EXPECT_NEAR(student_cdf(nu, t), static_cast<double>(t_cdf_ref(nu, t)), 2e-15)
          << nu << " " << t;
    }
  }
}

}  // namespace
