/*
 * Checks normal and Student t probabilities over quadrants, rectangles and their complements
 * against four kinds of reference: short listed values, closed forms, exact identities and
 * one-dimensional integrals from the reference header. The orthant kernels are tested first, then
 * the rectangle and complement functions, whose references are built by adding and subtracting
 * corner or margin probabilities. A degrees-of-freedom argument of 0 selects the normal case, and
 * a code per variable tells which of its limits count. The tests share no mutable state and seed
 * their own generators, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "reference_math.h"

namespace {

using ormid::bivariate_complement;
using ormid::bivariate_rectangle;
using ormid::bvn_rectangle;
using ormid::bvn_upper_orthant;
using ormid::bvt_lower_orthant;
using ormid::normal_cdf;
using ormid::sign_transfer;
using ormid::student_cdf;
using ormid_test::bvn_upper_ref;
using ormid_test::bvt_lower_ref;

constexpr double kPi = 3.141592653589793;

TEST(SignTransfer, OrderedComparisons) {
  // The sign comes from an ordered comparison with zero, not from the sign bit: -0.0 counts as
  // nonnegative and gives +2, where std::copysign would give -2.
  EXPECT_EQ(sign_transfer(2, -0.0), 2);
  EXPECT_EQ(sign_transfer(-3, 5), 3);
  EXPECT_EQ(sign_transfer(3, -1), -3);
  // NaN fails the comparison, so it takes the negative branch whatever its sign bit.
  EXPECT_EQ(sign_transfer(3, NAN), -3);
}

TEST(BvnUpperOrthant, ListedValues) {
  EXPECT_NEAR(bvn_upper_orthant(0, 0, 0), 0.25, 1e-16);
  // With both limits 0 the orthant is 1/4 + asin(r)/(2 pi); r = 0.5 gives asin = pi/6, so 1/4 +
  // 1/12 = 1/3.
  EXPECT_NEAR(bvn_upper_orthant(0, 0, 0.5), 1.0 / 3, 1e-16);
  // From here the references are rounded decimals, and each tolerance is half a unit of the last
  // digit that can be relied on, or tighter.
  EXPECT_NEAR(bvn_upper_orthant(0.3, -0.2, 0.5), 0.298, 5e-4);
  EXPECT_NEAR(bvn_upper_orthant(0.3, -0.2, 0.95), 0.379, 5e-4);
  EXPECT_NEAR(bvn_upper_orthant(0.3, -0.2, -0.95), 0.0320, 5e-5);
  EXPECT_NEAR(bvn_upper_orthant(1, 2, 0.99), 0.0228, 5e-5);
}

TEST(BvnUpperOrthant, PerfectCorrelationIsExact) {
  EXPECT_EQ(bvn_upper_orthant(0, 0, 1), 0.5);
  EXPECT_EQ(bvn_upper_orthant(0, 0, -1), 0.0);
  // At r = 1 the variables coincide, so the larger limit decides: X > max(0.5, 0.2).
  EXPECT_EQ(bvn_upper_orthant(0.5, 0.2, 1), normal_cdf(-0.5));
  // At r = -1, Y = -X, which leaves 0.5 < X < 0.7. The difference is written with lower-tail
  // arguments because exact equality needs the same rounding as the routine.
  EXPECT_EQ(bvn_upper_orthant(0.5, -0.7, -1), normal_cdf(-0.5) - normal_cdf(-0.7));
}

TEST(BvnUpperOrthant, BranchThresholdsAreSinglePrecisionValues) {
  // 0.925 as a double is below the widened single-precision threshold and
  // takes the moderate branch; both branches agree with the integral.
  for (double r : {0.925, 0.925000011920929, 0.3, 0.30000001192092896, 0.75}) {
    // The second number of each pair is the nearest float widened to double, slightly above the
    // double literal, so a threshold stored as a double would send the pair down a different path.
    EXPECT_NEAR(bvn_upper_orthant(0.4, -0.3, r), static_cast<double>(bvn_upper_ref(0.4, -0.3, r)),
                2e-16)
        << r;
  }
}

TEST(BvnUpperOrthant, AgreesWithOneDimensionalIntegral) {
  // The fixed seed makes failures repeatable with a given standard library; the mapping to a real
  // interval may differ between libraries.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> limit(-4, 4);
  std::uniform_real_distribution<double> corr(-1, 1);
  double worst = 0;
  for (int i = 0; i < 400; ++i) {
    // The declarators are evaluated left to right, so h takes the first draw and k the second.
    const double h = limit(rng), k = limit(rng);
    double r = corr(rng);
    // Maps |r| in [0, 1] to a distance from 1 between 1e-1 and 1e-15, keeping the sign: |r| = 0.5
    // becomes 1 - 1e-8.
    if (i % 4 == 0) r = std::copysign(1 - std::pow(10.0, -1 - 14 * std::fabs(r)), r);  // near +-1
    const double ref = static_cast<double>(bvn_upper_ref(h, k, r));
    worst = std::max(worst, std::fabs(bvn_upper_orthant(h, k, r) - ref));
    EXPECT_NEAR(bvn_upper_orthant(h, k, r), ref, 1e-15) << h << " " << k << " " << r;
  }
  RecordProperty("worst_abs_error", std::to_string(worst));
}

TEST(BvnRectangle, EveryCodePairMatchesItsOrthantSum) {
  // P(l1 <= X <= u1, l2 <= Y <= u2) by inclusion-exclusion of upper
  // orthants computed independently; an infinite side is +-40.
  const double l[2] = {-0.7, -1.2}, u[2] = {0.9, 0.4};
  const double r = -0.35;
  for (int c1 = 0; c1 <= 2; ++c1) {
    for (int c2 = 0; c2 <= 2; ++c2) {
      // Code 0 uses just the upper limit, 1 just the lower, 2 both. With c1 = 0 the first interval
      // is [-40, 0.9], though l[0] is still passed and must be ignored.
      const double lo1 = c1 == 0 ? -40 : l[0], hi1 = c1 == 1 ? 40 : u[0];
      const double lo2 = c2 == 0 ? -40 : l[1], hi2 = c2 == 1 ? 40 : u[1];
      auto up = [&](double h, double k) { return bvn_upper_ref(h, k, r); };
      const double ref =
          static_cast<double>(up(lo1, lo2) - up(hi1, lo2) - up(lo1, hi2) + up(hi1, hi2));
      const int codes[2] = {c1, c2};
      EXPECT_NEAR(bvn_rectangle(l, u, codes, r), ref, 2e-15) << c1 << c2;
      EXPECT_NEAR(bivariate_rectangle(0, l, u, codes, r), ref, 2e-15) << c1 << c2;
    }
  }
}

TEST(BvnRectangle, ListedValues) {
  const int zero[2] = {0, 0}, both[2] = {2, 2};
  const double origin[2] = {0, 0}, lo[2] = {-1, -1}, hi[2] = {1, 1};
  EXPECT_NEAR(bvn_rectangle(origin, origin, zero, 0), 0.25, 1e-16);
  const double p = normal_cdf(1) - normal_cdf(-1);
  EXPECT_NEAR(bvn_rectangle(lo, hi, both, 0), p * p, 1e-15);
  EXPECT_EQ(bivariate_rectangle(0, lo, hi, both, 0.2), bvn_rectangle(lo, hi, both, 0.2));
  // Negative degrees of freedom also mean the normal case, with results identical to the direct
  // call.
  EXPECT_EQ(bivariate_rectangle(-2, lo, hi, both, 0.2), bvn_rectangle(lo, hi, both, 0.2));
}

TEST(BvtLowerOrthant, ListedValues) {
  // The range covers odd and even nu, which are computed by different closed forms; the central
  // quadrant is 1/4 for each.
  for (int nu = 1; nu <= 40; ++nu) EXPECT_NEAR(bvt_lower_orthant(nu, 0, 0, 0), 0.25, 1e-15) << nu;
  EXPECT_NEAR(bvt_lower_orthant(1, 0, 0, 0.5), 1.0 / 3, 1e-15);
  EXPECT_NEAR(bvt_lower_orthant(4, 0.5, -0.3, 0.3), 0.302, 5e-4);
  EXPECT_NEAR(bvt_lower_orthant(5, 0.5, -0.3, -0.6), 0.173, 5e-4);
  EXPECT_NEAR(bvt_lower_orthant(7, -0.4, 0.8, 0.2), 0.291, 5e-4);
  EXPECT_NEAR(bvt_lower_orthant(10, 1, 1, 0.5), 0.731, 5e-4);
}

TEST(BvtLowerOrthant, PerfectCorrelationGivesTheUnivariateProbability) {
  for (int nu : {1, 2, 3, 4, 7, 12}) {
    // With r = 1 the smaller limit decides, so the result is the margin at min(0.5, 0.6).
    EXPECT_NEAR(bvt_lower_orthant(nu, 0.5, 0.6, 1), student_cdf(nu, 0.5), 1e-15) << nu;
    // The degenerate ratio 0/0 at h = k is taken as 0, giving the
    // univariate probability for every nu.
    EXPECT_NEAR(bvt_lower_orthant(nu, 0.8, 0.8, 1), student_cdf(nu, 0.8), 1e-15) << nu;
    // Here -k equals h, so the interval between them has shrunk to a point of probability 0.
    EXPECT_NEAR(bvt_lower_orthant(nu, 0.8, -0.8, -1), 0.0, 1e-15) << nu;
    // r = -1: P(X <= h, -X <= k) = P(-k <= X <= h).
    EXPECT_NEAR(bvt_lower_orthant(nu, 0.8, 0.3, -1), student_cdf(nu, 0.8) - student_cdf(nu, -0.3),
                1e-15)
        << nu;
  }
  EXPECT_NEAR(bvt_lower_orthant(3, 0.5, 0.6, 1), 0.674, 5e-4);
}

TEST(BvtLowerOrthant, AgreesWithOneDimensionalIntegral) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> limit(-5, 5);
  std::uniform_real_distribution<double> corr(-1, 1);
  double worst = 0;
  for (int nu : {1, 2, 3, 4, 5, 8, 15, 30}) {
    for (int i = 0; i < 30; ++i) {
      const double h = limit(rng), k = limit(rng);
      double r = corr(rng);
      if (i % 5 == 0) r = std::copysign(1 - std::pow(10.0, -1 - 10 * std::fabs(r)), r);
      const double ref = static_cast<double>(bvt_lower_ref(nu, h, k, r));
      const double got = bvt_lower_orthant(nu, h, k, r);
      // Within about 1e-8 of |r| = 1 the series loses digits to the
      // rounding of 1 - r*r (relative error ~1e-16/(1 - |r|)).
      const double tol = 3e-15 + 1e-21 / (1 - std::fabs(r));
      // Correlations close to +-1 are left out of the recorded worst error, since their looser
      // tolerance would hide the accuracy elsewhere.
      if (std::fabs(r) < 0.9999) worst = std::max(worst, std::fabs(got - ref));
      // The allowance is about 4e-15 when 1 - |r| is 1e-6, but about 1e-10 when it is 1e-11.
      EXPECT_NEAR(got, ref, tol) << nu << " " << h << " " << k << " " << r;
    }
  }
  RecordProperty("worst_abs_error", std::to_string(worst));
}

TEST(BivariateT, RectanglesMatchOrthantDifferences) {
  const double l[2] = {-1.1, -0.4}, u[2] = {0.6, 1.5};
  for (int nu : {1, 4, 9}) {
    for (double r : {-0.8, 0.0, 0.55}) {
      // Lower orthant with infinite limits allowed.
      auto F = [&](double h, double k) -> ormid_test::Real {
        // This test must come before those for +infinity: F(INFINITY, -INFINITY) has to be 0, not
        // a margin.
        if (h == -INFINITY || k == -INFINITY) return 0;
        if (h == INFINITY) return k == INFINITY ? 1 : ormid_test::t_cdf_ref(nu, k);
        if (k == INFINITY) return ormid_test::t_cdf_ref(nu, h);
        return bvt_lower_ref(nu, h, k, r);
      };
      for (int c1 = 0; c1 <= 2; ++c1) {
        for (int c2 = 0; c2 <= 2; ++c2) {
          // True infinities are needed because t tails are heavy: for nu = 1, about 0.008 of the
          // probability lies above 40, so +-40 would not do as it does for the normal.
          const double lo1 = c1 == 0 ? -INFINITY : l[0], hi1 = c1 == 1 ? INFINITY : u[0];
          const double lo2 = c2 == 0 ? -INFINITY : l[1], hi2 = c2 == 1 ? INFINITY : u[1];
          // The signs mirror the upper-orthant sum: F(lo1, lo2) is added back because the two
          // subtracted terms both contain it.
          const double ref =
              static_cast<double>(F(hi1, hi2) - F(lo1, hi2) - F(hi1, lo2) + F(lo1, lo2));
          const int codes[2] = {c1, c2};
          EXPECT_NEAR(bivariate_rectangle(nu, l, u, codes, r), ref, 4e-15)
              << nu << " " << r << " " << c1 << c2;
        }
      }
    }
  }
}

TEST(BivariateComplement, SumsTheCornersOutsideTheRectangle) {
  const double l[2] = {-0.5, -1}, u[2] = {0.7, 0.3};
  const int both[2] = {2, 2};
  const double p1 = 1 - (normal_cdf(u[0]) - normal_cdf(l[0]));
  const double p2 = 1 - (normal_cdf(u[1]) - normal_cdf(l[1]));
  // With r = 0 the variables are independent, so the probability that both lie outside is the
  // product, about 0.5505 * 0.5408 = 0.2977.
  EXPECT_NEAR(bivariate_complement(0, l, u, both, 0), p1 * p2, 1e-15);
  EXPECT_NEAR(p1 * p2, 0.298, 5e-4);
  // Codes (0, 0): both above their upper limits, as code (1, 1) from u.
  const int zero[2] = {0, 0}, one[2] = {1, 1};
  for (int nu : {0, 3}) {
    // The upper limits are passed in the lower-limit position, where code 1 reads them; the second
    // u is just a placeholder.
    EXPECT_EQ(bivariate_complement(nu, l, u, zero, 0.4), bivariate_rectangle(nu, u, u, one, 0.4));
  }
  // Every code pair: P(both outside) = 1 - P(X in) - P(Y in) + P(both in).
  for (int nu : {0, 5}) {
    for (int c1 = 0; c1 <= 2; ++c1) {
      for (int c2 = 0; c2 <= 2; ++c2) {
        const int codes[2] = {c1, c2};
        const double r = -0.3;
        auto inside = [&](int c, double lo, double hi) {
          if (c == 0) return student_cdf(nu, hi);
          // By symmetry P(X >= lo) is the distribution function at -lo, which avoids the rounding
          // of 1 - cdf(lo).
          if (c == 1) return student_cdf(nu, -lo);
          return student_cdf(nu, hi) - student_cdf(nu, lo);
        };
        // This reference uses bivariate_rectangle itself, so it checks that the two functions
        // agree rather than giving independent accuracy.
        const double ref = 1 - inside(c1, l[0], u[0]) - inside(c2, l[1], u[1]) +
                           bivariate_rectangle(nu, l, u, codes, r);
        EXPECT_NEAR(bivariate_complement(nu, l, u, codes, r), ref, 2e-15) << nu << " " << c1 << c2;
      }
    }
  }
}

TEST(BivariateCodes, OutsideZeroToTwo) {
  // A negative code leaves its variable unrestricted; a code above 2 means
  // both limits, like 2.
  const double l[2] = {-0.3, 0.2}, u[2] = {1.1, 0.9};
  for (int nu : {0, 4}) {
    const int free_first[2] = {-1, 2}, free_both[2] = {-3, -1}, big[2] = {5, 2}, two[2] = {2, 2};
    EXPECT_NEAR(bivariate_rectangle(nu, l, u, free_first, 0.6),
                student_cdf(nu, u[1]) - student_cdf(nu, l[1]), 1e-16);
    EXPECT_EQ(bivariate_rectangle(nu, l, u, free_both, 0.6), 1.0);
    EXPECT_EQ(bivariate_rectangle(nu, l, u, big, 0.6), bivariate_rectangle(nu, l, u, two, 0.6));
    // An unrestricted variable can never lie outside its range, so both cannot be outside,
    // whatever the second interval is.
    EXPECT_EQ(bivariate_complement(nu, l, u, free_first, 0.6), 0.0);
    EXPECT_EQ(bivariate_complement(nu, l, u, big, 0.6), bivariate_complement(nu, l, u, two, 0.6));
  }
  const int one_free[2] = {1, -2};
  // Code 1 keeps X >= -0.3, which is normal_cdf(0.3); the unrestricted second variable makes r
  // irrelevant.
  EXPECT_EQ(bvn_rectangle(l, u, one_free, 0.6), normal_cdf(0.3));
}

TEST(BivariateOrthant, ClosedFormForEveryDegreeOfFreedom) {
  // P(X <= 0, Y <= 0) = 1/4 + asin(r)/(2 pi) for the normal and every t.
  for (double r : {-0.99, -0.5, 0.1, 0.7, 0.999}) {
    // For r = -0.99 this is about 0.25 - 0.2275 = 0.0225, close to the limit 0 at r = -1.
    const double expect = 0.25 + std::asin(r) / (2 * kPi);
    const double zero[2] = {0, 0};
    const int codes[2] = {0, 0};
    for (int nu : {0, 1, 2, 3, 6, 25}) {
      EXPECT_NEAR(bivariate_rectangle(nu, zero, zero, codes, r), expect, 1e-15) << nu << " " << r;
    }
  }
}

}  // namespace
