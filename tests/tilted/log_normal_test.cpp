// The log-space normal functions of the tilted method against 40-digit
// values (reference/log_normal_references.py), and the inverse of the
// truncated distribution as a round trip through the interval probability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mvt/tilted/log_normal.h"

namespace {

using namespace ormid::tilted;

struct CdfCase {
  double x, log_p;
};
struct IntervalCase {
  double a, b, log_p;
};
struct InverseCase {
  double lp, x;
};

#include "reference/log_normal_references.inc"

// Relative accuracy of a log value, with an absolute floor for values
// that round to (or near) 0.
void expect_close(double got, double want, double rel, const char* what, double at) {
  EXPECT_NEAR(got, want, rel * std::fabs(want) + 1e-300) << what << " at " << at;
}

TEST(LogNormal, LogCdfHoldsRelativeAccuracyInBothTails) {
  const CdfCase cases[] = {CDF_CASES};
  for (const CdfCase& c : cases) expect_close(log_cdf(c.x), c.log_p, 1e-13, "log Phi", c.x);
  EXPECT_EQ(log_cdf(-HUGE_VAL), -HUGE_VAL);
  EXPECT_EQ(log_cdf(HUGE_VAL), 0.0);
  EXPECT_TRUE(std::isnan(log_cdf(NAN)));
  // Below where x*x overflows the value is -inf, never a number above it.
  EXPECT_EQ(log_cdf(-1e200), -HUGE_VAL);
}

TEST(LogNormal, IntervalsAreFormedFromTheTailThatDoesNotCancel) {
  const IntervalCase cases[] = {INTERVAL_CASES};
  for (const IntervalCase& c : cases) {
    // Intervals of width 1e-8 deep in the tail lose digits to the
    // difference of two log Phi values of size |a|^2/2: a few 1e-9 at most.
    const double rel = (c.b - c.a) < 1e-3 ? 2e-8 : 1e-12;
    expect_close(log_interval(c.a, c.b), c.log_p, rel, "log interval", c.a);
  }
  EXPECT_EQ(log_interval(1, 1), -HUGE_VAL);
  EXPECT_EQ(log_interval(2, 1), -HUGE_VAL);
}

TEST(LogNormal, InverseOfLogCdfDownToFarBelowTheSmallestDouble) {
  const InverseCase cases[] = {INVERSE_CASES};
  for (const InverseCase& c : cases)
    EXPECT_NEAR(log_cdf_inverse(c.lp), c.x, 1e-12 * std::fabs(c.x) + 1e-14) << c.lp;
  EXPECT_EQ(log_cdf_inverse(0), HUGE_VAL);
  EXPECT_EQ(log_cdf_inverse(-HUGE_VAL), -HUGE_VAL);
}

TEST(LogNormal, TruncatedInverseStaysInsideAndRoundTrips) {
  const double intervals[][2] = {{-HUGE_VAL, HUGE_VAL}, {30, 31},   {-40, -39.9}, {-1e-9, 1e-9},
                                 {5, HUGE_VAL},         {-HUGE_VAL, -300}, {-2, 3}, {0.5, 0.5001},
                                 {1e3, HUGE_VAL}};
  for (const auto& iv : intervals) {
    const double a = iv[0], b = iv[1];
    const double mass = log_interval(a, b);
    double previous = -HUGE_VAL;
    for (double u : {1e-12, 1e-6, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-9}) {
      const double z = truncated_inverse(a, b, mass, u);
      ASSERT_GE(z, a);
      ASSERT_LE(z, b);
      EXPECT_GE(z, previous) << "monotone in u";
      previous = z;
      // The truncated distribution function at z is u, measured from the
      // nearer end of the interval (z itself is a double: next to an end
      // deep in a tail, its spacing is all that limits the match).
      const double below = std::exp(log_interval(a, z) - mass);
      const double above = std::exp(log_interval(z, b) - mass);
      const double density = std::max({density_ratio(a, mass), density_ratio(b, mass),
                                        density_ratio(z, mass)});
      const double spacing = 8 * 2.2e-16 * std::max(std::fabs(z), 1.0) * density;
      if (u <= 0.5)
        EXPECT_NEAR(below, u, 1e-9 * u + spacing) << a << " " << b << " " << u;
      else
        EXPECT_NEAR(above, 1 - u, 1e-9 * (1 - u) + spacing) << a << " " << b << " " << u;
    }
  }
}

}  // namespace
