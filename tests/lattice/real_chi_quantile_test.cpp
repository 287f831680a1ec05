// The chi upper quantile for real degrees of freedom against 25-digit
// values (tools/reference/real_chi_quantile.py); the lattice integrator
// with real degrees of freedom: whole ones give the integer results to the
// bit, fractional ones lie between their whole neighbours where the t
// probability is monotone in df, and one variable matches the t CDF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mvt/lattice/chi_quantile.h"
#include "mvt/lattice/lattice_integrator.h"

namespace {

using ormid::lattice::chi_log_constant_real;
using ormid::lattice::real_chi_upper_quantile;

struct Reference {
  double nu, p, r;
};
const Reference kReference[] = {
#include "reference/real_chi_quantile_values.inc"
};

TEST(RealChiQuantile, MatchesTheReferenceToTwelveDigits) {
  for (const Reference& c : kReference) {
    const double r = real_chi_upper_quantile(c.nu, chi_log_constant_real(c.nu), c.p);
    EXPECT_NEAR(r, c.r, 1e-12 * c.r) << "nu " << c.nu << " p " << c.p;
  }
  EXPECT_EQ(real_chi_upper_quantile(2.5, chi_log_constant_real(2.5), 1.0), 0.0);
  EXPECT_EQ(real_chi_upper_quantile(2.5, chi_log_constant_real(2.5), 0.0), HUGE_VAL);
  // Decreasing in p, and between the whole neighbours' quantiles in nu.
  ormid::lattice::ChiCache cache;
  for (double p = 0.01; p < 1; p += 0.07) {
    const double r = real_chi_upper_quantile(6.5, chi_log_constant_real(6.5), p);
    EXPECT_GT(r, ormid::lattice::chi_upper_quantile(cache, 6, p));
    EXPECT_LT(r, ormid::lattice::chi_upper_quantile(cache, 7, p));
    EXPECT_LT(real_chi_upper_quantile(6.5, chi_log_constant_real(6.5), p + 0.01), r);
  }
}

struct Answer {
  double value, error;
  int status, evaluations;
};

Answer solve(bool real, double nu, int n, const double* lower, const double* upper,
             const int* infi, const double* corr) {
  static ormid::lattice::LatticeLibraryState state;
  state = ormid::lattice::LatticeLibraryState();
  const double dl[3] = {0, 0, 0};
  Answer a{};
  if (real)
    ormid::lattice::lattice_probability_real_df(state, n, nu, lower, upper, infi, corr, dl, 200000,
                                                1e-6, 0, &a.error, &a.value, &a.status,
                                                &a.evaluations);
  else
    ormid::lattice::lattice_probability(state, n, static_cast<int>(nu), lower, upper, infi, corr, dl,
                                        200000, 1e-6, 0, &a.error, &a.value, &a.status,
                                        &a.evaluations);
  return a;
}

TEST(RealDegreesOfFreedom, WholeOnesAreTheIntegerPathAndFractionalOnesLieBetween) {
  const double lower[3] = {-1.0, -0.5, -2.0}, upper[3] = {1.5, 2.0, 0.5};
  const int infi[3] = {2, 2, 2};
  const double corr[3] = {0.3, 0.5, -0.2};
  for (const double nu : {0.0, 1.0, 4.0, 30.0}) {
    const Answer whole = solve(false, nu, 3, lower, upper, infi, corr);
    const Answer real = solve(true, nu, 3, lower, upper, infi, corr);
    EXPECT_EQ(std::memcmp(&whole.value, &real.value, sizeof(double)), 0) << nu;
    EXPECT_EQ(std::memcmp(&whole.error, &real.error, sizeof(double)), 0) << nu;
  }
  // A centred box grows with df: P(|T_i| <= c) increases with nu.
  const double box_lower[3] = {-1.5, -1.5, -1.5}, box_upper[3] = {1.5, 1.5, 1.5};
  const Answer four = solve(true, 4.0, 3, box_lower, box_upper, infi, corr);
  const Answer between = solve(true, 4.5, 3, box_lower, box_upper, infi, corr);
  const Answer five = solve(true, 5.0, 3, box_lower, box_upper, infi, corr);
  EXPECT_GT(between.value, four.value + four.error);
  EXPECT_LT(between.value, five.value - five.error);
  // Out of range: status 2.
  for (const double nu : {0.5, 100000.5, std::nan("")}) {
    EXPECT_EQ(solve(true, nu, 3, lower, upper, infi, corr).status, 2) << nu;
  }
}

TEST(RealDegreesOfFreedom, OneVariableIsStudentsDistributionFunction) {
  // P(T <= 1) for 2.5 df: 1 - I_{2.5/3.5}(1.25, 0.5) / 2 in closed form
  // through the incomplete beta function (mpmath, 25 digits).
  const double upper[1] = {1.0}, lower[1] = {0.0};
  const int infi[1] = {0};
  const Answer a = solve(true, 2.5, 1, lower, upper, infi, nullptr);
  EXPECT_EQ(a.status, 0);
  EXPECT_NEAR(a.value, 0.7979694863608632668, a.error + 1e-12);
  EXPECT_LE(a.error, 1e-6);
}

}  // namespace
