// The chi upper quantile against 25-digit values (tools/reference/
// chi_quantile.py), and bit for bit against the plain iteration wherever
// that iteration settles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mvt/dist/univariate.h"
#include "mvt/lattice/chi_quantile.h"

namespace {

using ormid::lattice::ChiCache;
using ormid::lattice::chi_quantile_correction;
using ormid::lattice::chi_upper_quantile;

struct Reference {
  int nu;
  double p, r;
};
const Reference kReference[] = {
#include "reference/chi_quantile_values.inc"
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The iteration as the routine was first written, for nu >= 3 and 0 < p < 1:
// a Wilson-Hilferty or small-r start and at most three corrections, each
// only while the last moved by more than 1e-6. It has settled when its last
// step (after a third correction, one step more) is within 1e-6, the
// estimate is a finite number that is not negative, p is a normal double,
// and, for p above 1/2, the rounding floor of the step
// eps (1 + r^2) p / f(r) is below 1e-8 r (f the chi density).
double plain_iteration(int nu, double p, bool* settled) {
  double lkn = 0;
  for (int i = nu - 2; i >= 2; i -= 2) lkn = lkn - std::log(double(i));
  if (nu % 2 == 1) lkn = lkn + -0.22579135264472744;
  double r;
  if (nu >= -5.0 * std::log(1.0 - p) / 4.0) {
    const double t = 2.0 / (9.0 * nu);
    const double u = -ormid::normal_quantile(p) * std::sqrt(t) + 1.0 - t;
    r = nu * (u * (u * u));
    if (r > 2.0 * nu + 6.0) r = 2.0 * (lkn - std::log(p)) + (nu - 2.0) * std::log(r);
  } else {
    r = std::exp((std::log((1.0 - p) * nu) - lkn) * 2.0 / nu);
  }
  r = std::sqrt(r);
  double ro = r;
  r = chi_quantile_correction(lkn, nu, p, r);
  double last_step = std::fabs(r - ro);
  if (last_step > 1e-6) {
    ro = r;
    r = chi_quantile_correction(lkn, nu, p, r);
    last_step = std::fabs(r - ro);
    if (last_step > 1e-6) {
      r = chi_quantile_correction(lkn, nu, p, r);
      last_step = std::fabs(chi_quantile_correction(lkn, nu, p, r) - r);
    }
  }
  *settled = last_step <= 1e-6 && r >= 0 && std::isfinite(r) && p >= 0x1p-1022;
  if (*settled && p > 0.5) {
    const double density = std::exp(lkn + (nu - 1.0) * std::log(r) - r * r / 2.0);
    *settled = 0x1p-52 * (1.0 + r * r) * p <= 1e-8 * density * r;
  }
  return r;
}

TEST(ChiQuantile, KeepsThePlainIterationWhereverItSettles) {
  ChiCache cache;
  int settled_points = 0, points = 0;
  for (int nu : {3, 4, 5, 6, 7, 9, 12, 20, 21, 33, 50, 99, 250, 1000, 4000, 30000, 100000}) {
    std::vector<double> ps;
    for (int e = -307; e <= -1; e += 6) ps.push_back(std::pow(10.0, e));
    for (int k = 1; k < 64; ++k) ps.push_back(k / 64.0);
    for (int e = -16; e <= -1; ++e) ps.push_back(1 - std::pow(10.0, e));
    for (double p : ps) {
      {
        bool settled;
        const double plain = plain_iteration(nu, p, &settled);
        ++points;
        if (!settled) continue;
        ++settled_points;
        EXPECT_TRUE(same_bits(chi_upper_quantile(cache, nu, p), plain))
            << "nu " << nu << " p " << p;
      }
    }
  }
  // The plain iteration settles nearly everywhere; the grid reaches the
  // tails where it does not.
  EXPECT_GT(settled_points, points * 6 / 10);
  EXPECT_LT(settled_points, points);
}

TEST(ChiQuantile, RightEverywhereInTheOpenInterval) {
  // Where the plain iteration settles its result stands, within its 1e-6
  // step (relative, for large quantiles); elsewhere the bracketed search
  // gives the quantile to rounding. The table holds the points where the
  // plain iteration fails: mvchnv_(21, 1 - 1e-7) was -47.9 (true 1.497),
  // (5, 1e-300) 3.6e25 (true 37.4), (4, 5e-324) infinity (true 38.76),
  // (1, 5e-324) 9 (true 38.49), and not a number from nu 30 on near 1.
  ChiCache cache;
  int replaced = 0;
  for (const Reference& c : kReference) {
    const double r = chi_upper_quantile(cache, c.nu, c.p);
    bool settled = true;
    if (c.nu >= 3) plain_iteration(c.nu, c.p, &settled);
    if (c.nu == 1) settled = (c.p / 2) * 2 == c.p;
    const double tolerance = settled ? 1e-6 * std::fmax(1.0, c.r) : 1e-13 * c.r;
    EXPECT_NEAR(r, c.r, tolerance) << "nu " << c.nu << " p " << c.p;
    replaced += !settled;
  }
  EXPECT_GE(replaced, 8);
  EXPECT_NEAR(chi_upper_quantile(cache, 21, 1 - 1e-7), 1.4968514109337794, 1e-13);
  EXPECT_NEAR(chi_upper_quantile(cache, 5, 1e-300), 37.425133074620147, 1e-12);
  EXPECT_NEAR(chi_upper_quantile(cache, 1, 5e-324), 38.485408335567342, 1e-12);
}

TEST(ChiQuantile, EndsOfTheInterval) {
  ChiCache cache;
  for (int nu : {2, 3, 4, 50}) {
    EXPECT_EQ(chi_upper_quantile(cache, nu, 0.0), HUGE_VAL) << nu;
    EXPECT_EQ(chi_upper_quantile(cache, nu, -0.5), HUGE_VAL) << nu;
    EXPECT_EQ(chi_upper_quantile(cache, nu, 1.0), 0.0) << nu;
  }
  // nu = 1 keeps the normal quantile's own ends.
  EXPECT_EQ(chi_upper_quantile(cache, 1, 0.0), 9.0);
  EXPECT_EQ(chi_upper_quantile(cache, 1, 1.0), -ormid::normal_quantile(0.5));
  // Decreasing in p down to the smallest subnormal.
  for (int nu : {1, 3, 4, 7, 40}) {
    double last = 0;
    for (double p : {0.9999999999999999, 0.99, 0.5, 1e-10, 1e-200, 1e-310, 1e-323, 5e-324}) {
      const double r = chi_upper_quantile(cache, nu, p);
      EXPECT_GT(r, last) << "nu " << nu << " p " << p;
      last = r;
    }
  }
}

}  // namespace

namespace {

double log_chi_constant(int nu) {
  double lkn = 0;
  for (int i = nu - 2; i >= 2; i -= 2) lkn = lkn - std::log(double(i));
  if (nu % 2 == 1) lkn = lkn + -0.22579135264472744;
  return lkn;
}

// The exported correction (safeguarded) against the plain step the
// quantile iteration takes, from the 25-digit roots and from starts 0.1%
// and 10% away from them.
TEST(ChiCorrection, StaysAtARootItStartsOnAndKeepsEveryPlainStepThatHelps) {
  // The plain step went from this root to 186.637.
  EXPECT_EQ(chi_quantile_correction(-525641.0891523886, 100000, 0.999999999999,
                                    311.26569013678267, true),
            311.26569013678267);
  int changed = 0;
  for (const Reference& c : kReference) {
    if (c.nu < 3 || !(c.p >= 2.2250738585072014e-308 && c.p < 1)) continue;
    const double lkn = log_chi_constant(c.nu);
    for (const double start : {c.r, c.r * (1 + 1e-3), c.r * (1 - 1e-3), c.r * 1.1, c.r * 0.9}) {
      const double plain = chi_quantile_correction(lkn, c.nu, c.p, start);
      const double safe = chi_quantile_correction(lkn, c.nu, c.p, start, true);
      if (start == c.r) {
        EXPECT_LE(std::fabs(safe - c.r), 1e-6 * c.r) << "nu " << c.nu << " p " << c.p;
      }
      if (!same_bits(plain, safe)) {
        ++changed;
        EXPECT_LE(std::fabs(safe - c.r), std::fabs(plain - c.r))
            << "nu " << c.nu << " p " << c.p << " start " << start;
      }
    }
  }
  RecordProperty("changed", changed);
}

}  // namespace
