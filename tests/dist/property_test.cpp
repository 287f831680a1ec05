// Properties every distribution has, checked over extreme inputs: limits
// from 1e-300 to 1e300 of both signs and infinite, correlations near and at
// +-1, degrees of freedom from 1 to 100000 and the normal case. Values lie
// in [0, 1]; they do not decrease when an upper limit grows; they lie within
// the Frechet bounds of their margins; swapping the variables changes
// nothing; the complement agrees with inclusion-exclusion; an infinite or
// huge limit gives the univariate probability; the normal quantile inverts
// the normal distribution function.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "property_tolerance.h"

namespace {

using ormid::bivariate_complement;
using ormid::bivariate_rectangle;
using ormid::normal_cdf;
using ormid::normal_quantile;
using ormid::student_cdf;
using property_tolerance::bivariate_slack;

constexpr double kInf = INFINITY;

// Increasing, so neighbours test monotonicity.
const std::vector<double> kLimits = {
    -kInf, -1e300, -4e153, -1e153, -1e100, -1e15, -1e8, -40, -3,   -0.5, -1e-8, -1e-300, 0,
    1e-300, 1e-8,  0.5,    3,      40,     1e8,   1e15, 1e100, 1e153, 4e153, 1e300, kInf};
const double kCorrelations[] = {-1, -0.9999999999999999, -0.999999, -0.5, 0,
                                0.3, 0.925, 0.99999999, 0.9999999999999999, 1};
const int kDegreesOfFreedom[] = {0, 1, 2, 3, 4, 7, 30, 1001, 100000};

// P(X <= h, Y <= k) through the rectangle front.
double lower_orthant(int nu, double h, double k, double r) {
  const double lower[2] = {0, 0}, upper[2] = {h, k};
  const int codes[2] = {0, 0};
  return bivariate_rectangle(nu, lower, upper, codes, r);
}

std::string at(int nu, double h, double k, double r) {
  char s[120];
  snprintf(s, sizeof s, "nu %d h %g k %g r %.17g", nu, h, k, r);
  return s;
}

class BivariateProperties : public ::testing::TestWithParam<int> {};

TEST_P(BivariateProperties, OrthantsOverExtremeLimits) {
  const int nu = GetParam();
  const size_t n = kLimits.size();
  for (double r : kCorrelations) {
    std::vector<double> f(n * n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) f[i * n + j] = lower_orthant(nu, kLimits[i], kLimits[j], r);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) {
        const double h = kLimits[i], k = kLimits[j], p = f[i * n + j];
        const double tol = bivariate_slack(nu, h, k, r);
        ASSERT_TRUE(p >= 0 && p <= 1) << at(nu, h, k, r) << ": " << p;
        if (i + 1 < n) {
          EXPECT_GE(f[(i + 1) * n + j], p - tol - bivariate_slack(nu, kLimits[i + 1], k, r))
              << "grows in h, " << at(nu, h, k, r);
        }
        if (j + 1 < n) {
          EXPECT_GE(f[i * n + j + 1], p - tol - bivariate_slack(nu, h, kLimits[j + 1], r))
              << "grows in k, " << at(nu, h, k, r);
        }
        const double fh = student_cdf(nu, h), fk = student_cdf(nu, k);
        EXPECT_LE(p, std::fmin(fh, fk) + tol) << "upper Frechet bound, " << at(nu, h, k, r);
        EXPECT_GE(p, std::fmax(0.0, fh + fk - 1) - tol) << "lower Frechet bound, " << at(nu, h, k, r);
        EXPECT_NEAR(p, f[j * n + i], tol) << "swap, " << at(nu, h, k, r);
        // An infinite or huge limit leaves the other variable's probability;
        // correlation +-1 gives the univariate probability of the tighter
        // limit.
        if (h == kInf || h == 1e300) {
          EXPECT_NEAR(p, fk, tol) << at(nu, h, k, r);
        }
        if (h == -kInf || h == -1e300) {
          EXPECT_NEAR(p, 0.0, tol) << at(nu, h, k, r);
        }
        if (r == 1) {
          EXPECT_NEAR(p, std::fmin(fh, fk), tol) << at(nu, h, k, r);
        }
        if (r == -1) {
          EXPECT_NEAR(p, std::fmax(0.0, fh + fk - 1), tol) << at(nu, h, k, r);
        }
      }
    }
  }
}

TEST_P(BivariateProperties, ComplementIsInclusionExclusion) {
  const int nu = GetParam();
  // Intervals from every third limit to a larger one, and reversed.
  for (double r : kCorrelations) {
    for (size_t i = 0; i < kLimits.size(); i += 3) {
      for (size_t j = 1; j < kLimits.size(); j += 4) {
        const double l[2] = {kLimits[i], kLimits[j]};
        const double u[2] = {kLimits[(i + 5) % kLimits.size()], kLimits[(j + 7) % kLimits.size()]};
        for (int c1 = 0; c1 <= 2; ++c1) {
          for (int c2 = 0; c2 <= 2; ++c2) {
            const int codes[2] = {c1, c2};
            auto inside = [&](int c, double lo, double hi) {
              if (c == 0) return student_cdf(nu, hi);
              if (c == 1) return student_cdf(nu, -lo);
              return lo > hi ? 0.0 : student_cdf(nu, hi) - student_cdf(nu, lo);
            };
            const double both = bivariate_rectangle(nu, l, u, codes, r);
            ASSERT_TRUE(both >= 0 && both <= 1);
            const double p1 = inside(c1, l[0], u[0]), p2 = inside(c2, l[1], u[1]);
            const double expect = 1 - p1 - p2 + both;
            const double got = bivariate_complement(nu, l, u, codes, r);
            ASSERT_TRUE(got >= 0 && got <= 1);
            const double tol = 4 * (bivariate_slack(nu, l[0], l[1], r) +
                                    bivariate_slack(nu, u[0], u[1], r) +
                                    bivariate_slack(nu, l[0], u[1], r) +
                                    bivariate_slack(nu, u[0], l[1], r));
            EXPECT_NEAR(got, expect, tol) << c1 << c2 << " [" << l[0] << ", " << u[0] << "] x ["
                                          << l[1] << ", " << u[1] << "] " << at(nu, 0, 0, r);
            // Within the Frechet bounds of its margins, too.
            EXPECT_LE(both, std::fmin(p1, p2) + tol);
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DegreesOfFreedom, BivariateProperties,
                         ::testing::ValuesIn(kDegreesOfFreedom));

TEST(UnivariateProperties, DistributionFunctionsOverExtremePoints) {
  for (int nu : kDegreesOfFreedom) {
    double previous = 0;
    for (double t : kLimits) {
      const double p = student_cdf(nu, t);
      ASSERT_TRUE(p >= 0 && p <= 1) << nu << " " << t << ": " << p;
      EXPECT_GE(p, previous) << nu << " " << t;
      // The closed forms round to about 1e-16 per term.
      EXPECT_NEAR(p + student_cdf(nu, -t), 1.0, 4e-16 + 2e-17 * nu) << nu << " " << t;
      previous = p;
    }
    EXPECT_EQ(student_cdf(nu, -kInf), 0.0);
    EXPECT_EQ(student_cdf(nu, kInf), 1.0);
    // The t distribution tends to the normal as nu grows: within about
    // 0.1/nu (0.25/nu is a safe bound).
    if (nu >= 30) {
      for (double t : {-3.0, -1.0, 0.5, 2.0})
        EXPECT_NEAR(student_cdf(nu, t), normal_cdf(t), 0.25 / nu) << nu << " " << t;
    }
  }
}

TEST(UnivariateProperties, NormalQuantileInvertsTheDistribution) {
  // From 1e-299 on: below about 5.7e-300 the quantile is beyond -37, where
  // the distribution function is 0.
  double previous = -kInf;
  for (double e = -299; e <= -0.31; e += 0.25) {
    const double p = std::pow(10.0, e);
    const double z = normal_quantile(p);
    EXPECT_GT(z, previous) << p;
    previous = z;
    // The distribution function is accurate to about 1e-8 relative in the
    // lower tail, which moves the quantile by 1e-8 / |z| at most.
    const double back = normal_cdf(z);
    EXPECT_NEAR(back / p, 1.0, 2e-8 + 1e-15 * z * z) << p;
  }
  EXPECT_EQ(normal_quantile(0.5), 0.0);
}

}  // namespace
