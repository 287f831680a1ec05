// The tail functions against 60-digit values of reference/tail_values.py
// (normal and Student t upper tails and quantiles, real degrees of
// freedom, x out to 1e300 and tails down to 1e-300), and the properties
// every distribution function has.
#include <gtest/gtest.h>

#include <math.h>

#include <cstdio>

#include "mvt/tails/normal_tail.h"
#include "mvt/tails/student_t.h"

namespace {

using namespace ormid::tails;

// The table's rows fill these members in order. `kind` also indexes the error arrays below, so it
// must stay 0 or 1.
struct Reference {
  int kind;  // 0: P(T > x); 1: the x with P(T > x) = q
  double x;  // x, or q
  double df; // 0: normal
  double value;
};

const Reference kReferences[] = {
#include "reference/tail_values.inc"
};

// A `df` of 0 is only the table's code for the normal distribution; `t_upper` itself gives NaN for
// 0 and takes HUGE_VAL for the normal case.
double upper_of(double x, double df) { return df == 0 ? normal_upper(x) : t_upper(x, df); }
double upper_quantile_of(double q, double df) {
  return df == 0 ? normal_upper_quantile(q) : t_upper_quantile(q, df);
}
// Needs a nonzero `want`.
double relative(double got, double want) { return fabs(got - want) / fabs(want); }

TEST(TailAccuracy, UpperTailsAndQuantilesAgainstHighPrecisionValues) {
  double worst[2] = {0, 0};
  double by_df[32][2] = {};
  double dfs[32];
  int ndf = 0;
  const Reference* worst_case[2] = {nullptr, nullptr};
  for (const Reference& r : kReferences) {
    const double got = r.kind == 0 ? upper_of(r.x, r.df) : upper_quantile_of(r.x, r.df);
    const double e = relative(got, r.value);
    // Linear search for this row's `df`. A miss ends with d == ndf, which is the slot registered
    // next; once 32 values are stored, a new one gives d = 32 and is left out of the per-df
    // summary, though its error is still checked.
    int d = 0;
    while (d < ndf && dfs[d] != r.df) ++d;
    if (d == ndf && ndf < 32) dfs[ndf++] = r.df;
    if (d < 32 && e > by_df[d][r.kind]) by_df[d][r.kind] = e;
    if (e > worst[r.kind]) {
      worst[r.kind] = e;
      worst_case[r.kind] = &r;
    }
    const double bound = r.df > 1e5 ? 1e-10 : 1e-12;
    EXPECT_LT(e, bound) << (r.kind ? "quantile q = " : "upper tail x = ") << r.x << ", df " << r.df
                        << ": " << got << " vs " << r.value;
  }
  for (int d = 0; d < ndf; ++d)
    std::printf("df %-8g largest relative error: upper tails %.2g, quantiles %.2g\n", dfs[d],
                by_df[d][0], by_df[d][1]);
  // A kind without rows, or with no error above zero, has no worst case to print.
  for (int k = 0; k < 2; ++k)
    if (worst_case[k])
      std::printf("largest relative error, %s: %.3g (x or q %g, df %g)\n",
                  k ? "quantiles" : "upper tails", worst[k], worst_case[k]->x, worst_case[k]->df);
}

TEST(TailAccuracy, LowerTailIsTheReflectedUpperTail) {
  for (double df : {0.3, 2.5, 10.0, 1e5, HUGE_VAL})
    for (double x : {-1e10, -30.0, -2.0, 0.0, 1.5, 40.0}) {
      EXPECT_EQ(t_cdf(x, df), t_upper(-x, df)) << x << " " << df;
      EXPECT_NEAR(t_cdf(x, df) + t_upper(x, df), 1.0, 4e-16) << x << " " << df;
    }
}

TEST(TailAccuracy, IntervalsKeepTheirRelativeAccuracyWhereDifferencesCancel) {
  // Narrow intervals: the density times the width, to second order.
  for (double df : {0.5, 3.0, 40.0, HUGE_VAL})
    for (double x : {-1e3, -5.0, 0.0, 1.0, 8.0, 300.0}) {
      // The normal density underflows to 0 at 300 and 1e3, which would leave a zero divisor in
      // `relative`.
      if (df == HUGE_VAL && fabs(x) > 30) continue;
      const double h = 1e-9 * (1 + fabs(x));
      // The width is taken from the rounded end points, not as 2h. At x = 300, h is about 3e-7 and
      // doubles are about 5.7e-14 apart, so rounding alone can shift the width by some 1e-7 of
      // itself, far over the 1e-9 tolerance.
      const double want = exp(log_t_density(x, df)) * ((x + h) - (x - h));
      EXPECT_LT(relative(t_interval(x - h, x + h, df), want), 1e-9) << x << " " << df;
    }
  // Far out, an interval is the difference of two tails that differ little.
  for (double df : {1.0, 4.5, HUGE_VAL}) {
    const double a = df == HUGE_VAL ? 35.0 : 1e40, b = a * (1 + 1e-3);
    // For df = 1 the tails differ by about 0.1%, so the subtraction loses some three digits and
    // still leaves enough for the 1e-9 check.
    const double want = upper_of(a, df == HUGE_VAL ? 0 : df) - upper_of(b, df == HUGE_VAL ? 0 : df);
    EXPECT_LT(relative(t_interval(a, b, df), want), 1e-9) << df;
    EXPECT_GT(t_interval(a, b, df), 0);
    EXPECT_EQ(t_interval(-b, -a, df), t_interval(a, b, df));
  }
  EXPECT_EQ(t_interval(2, 1, 3), 0.0);
  EXPECT_EQ(t_interval(-HUGE_VAL, HUGE_VAL, 3), 1.0);
}

TEST(TailAccuracy, MonotoneAndBoundedOverAWideGrid) {
  for (double df : {0.05, 1.0, 2.5, 17.0, 1e4, HUGE_VAL}) {
    double previous = 1.0;
    // Negative x shrinks by 1.7 until it is above -1e-6; the added 1e-6 then carries it past zero,
    // for instance -8e-7 to about 5.3e-7, and from there it grows.
    for (double x = -1e6; x < 1e6; x = x < 0 ? x / 1.7 + (x > -1e-6 ? 1e-6 : 0) : x * 1.7 + 1e-6) {
      const double u = t_upper(x, df);
      ASSERT_GE(u, 0);
      ASSERT_LE(u, 1);
      // Equality is allowed because the tail can round to 1 on the far left and underflow to 0 on
      // the right.
      EXPECT_LE(u, previous) << x << " " << df;
      previous = u;
    }
  }
}

TEST(TailAccuracy, QuantileInvertsTheTail) {
  for (double df : {0.2, 1.0, 3.5, 50.0})
    for (double p : {1e-250, 1e-30, 1e-4, 0.2, 0.5, 0.9, 1 - 1e-12}) {
      const double x = t_quantile(p, df);
      if (fabs(x) == HUGE_VAL) continue;  // beyond the doubles
      // Compares in the smaller tail: for p = 1 - 1e-12 the lower tail is nearly 1, and its
      // relative error would hide a wrong quantile.
      const double back = p <= 0.5 ? t_cdf(x, df) : t_upper(x, df);
      const double want = p <= 0.5 ? p : 1 - p;
      EXPECT_LT(relative(back, want), 1e-12) << p << " " << df;
    }
  EXPECT_EQ(t_quantile(0, 3), -HUGE_VAL);
  EXPECT_EQ(t_quantile(1, 3), HUGE_VAL);
  EXPECT_TRUE(isnan(t_quantile(1.5, 3)));
  EXPECT_TRUE(isnan(t_quantile(0.5, -1)));
  // The tail falls like |x|^-0.05, so the quantile's magnitude is around 1e6000.
  EXPECT_EQ(t_quantile(1e-300, 0.05), -HUGE_VAL);  // far beyond the largest double
}

TEST(TailAccuracy, NotANumberAndInfinities) {
  EXPECT_TRUE(isnan(t_upper(NAN, 3)));
  EXPECT_TRUE(isnan(t_upper(1, NAN)));
  EXPECT_TRUE(isnan(t_upper(1, 0)));
  EXPECT_EQ(t_upper(HUGE_VAL, 3), 0.0);
  EXPECT_EQ(t_upper(-HUGE_VAL, 3), 1.0);
  EXPECT_EQ(normal_upper(HUGE_VAL), 0.0);
  EXPECT_EQ(normal_cdf(-HUGE_VAL), 0.0);
  EXPECT_EQ(t_upper(1, HUGE_VAL), normal_upper(1));
}

}  // namespace
