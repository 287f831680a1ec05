// The distribution routines against high-precision values at extreme
// points (limits from 1e-300 to 1e300 of both signs, correlations near and
// at +-1, degrees of freedom from 1 to 100000), computed by
// tools/reference/bivariate_extreme_points.py with mpmath.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "property_tolerance.h"

namespace {

struct Point {
  int kind;  // 0: P(X <= h, Y <= k); 1: P(T <= h)
  int nu;    // 0: normal
  double h, k, r;
  double value;
};

const Point kPoints[] = {
#include "reference/extreme_points.inc"
};

TEST(ReferencePoints, BivariateOrthants) {
  double worst = 0, worst_lost = 0;
  for (const Point& p : kPoints) {
    if (p.kind != 0) continue;
    const double lower[2] = {0, 0}, upper[2] = {p.h, p.k};
    const int codes[2] = {0, 0};
    const double got = ormid::bivariate_rectangle(p.nu, lower, upper, codes, p.r);
    const double err = std::fabs(got - p.value);
    const bool lost = p.nu > 0 && property_tolerance::t_series_loses_digits(p.nu, p.h, p.k, p.r);
    const double tol = lost ? property_tolerance::kLostDigitsAccuracy : 4e-15 + 1e-16 * p.nu;
    EXPECT_LE(err, tol) << "nu " << p.nu << " h " << p.h << " k " << p.k << " r " << p.r
                        << ": " << got << " expected " << p.value;
    (lost ? worst_lost : worst) = std::fmax(lost ? worst_lost : worst, err);
  }
  char figures[80];
  snprintf(figures, sizeof figures, "%.3g, where digits are lost %.3g", worst, worst_lost);
  RecordProperty("worst_abs_error", figures);
}

TEST(ReferencePoints, UnivariateDistributionFunctions) {
  for (const Point& p : kPoints) {
    if (p.kind != 1) continue;
    const double got = ormid::student_cdf(p.nu, p.h);
    // The t closed forms are sums of about nu/2 rounded terms.
    EXPECT_NEAR(got, p.value, 2e-15 + 2e-17 * p.nu) << "nu " << p.nu << " t " << p.h;
    // In the lower tail the normal function is accurate to about 1e-8
    // relative (near -8), the t functions to their cancellation.
    if (p.nu == 0 && p.value > 1e-300) {
      EXPECT_NEAR(got / p.value, 1.0, 1e-8) << p.h;
    }
  }
}

}  // namespace
