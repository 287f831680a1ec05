// Inputs found by fuzzing the exports, each once a fault: the call now
// returns the sound result.
#include <gtest/gtest.h>
#include <math.h>

#include "host_library.h"
#include "ormid/batch.h"

namespace {

using Mvbvu = double (*)(double*, double*, double*);
using Mvbvtl = double (*)(int*, double*, double*, double*);
using Mvbvt = double (*)(int*, double*, double*, int*, double*);
using Mvstdt = double (*)(int*, double*);
using Mvphi = double (*)(double*);

class FuzzFindings : public ::testing::Test {
 protected:
  ormid_test::HostLibrary lib{ormid_test::kMvtPath};
  Mvbvu mvbvu = lib.function<Mvbvu>("mvbvu_");
  Mvbvtl mvbvtl = lib.function<Mvbvtl>("mvbvtl_");
  Mvbvt mvbvt = lib.function<Mvbvt>("mvbvt_");
  Mvstdt mvstdt = lib.function<Mvstdt>("mvstdt_");
  Mvphi mvphi = lib.function<Mvphi>("mvphi_");
};

// mvbvu_(1.7e308, 0, 0) was not a number: h * k overflowed and met a zero
// sine. Likewise at high negative correlation from limits of a few hundred
// on (exp(+huge) * 0) and at infinite limits. Such limits now give the limit
// probability.
TEST_F(FuzzFindings, NormalOrthantWithHugeOrInfiniteLimits) {
  ASSERT_NE(mvbvu, nullptr);
  struct Case {
    double h, k, r, expected;
  };
  const double k = 0.3;
  double kk = -k;
  const double tail = mvphi(&kk);
  const Case cases[] = {
      {1.7e308, 0, 0, 0},        {1.7e308, -1.7e308, 0, 0},   {-1.7e308, k, 0, tail},
      {-INFINITY, k, 0.5, tail}, {-INFINITY, k, -0.99, tail}, {INFINITY, k, 0.95, 0},
      {-1e200, -1e200, 0.2, 1},  {k, -INFINITY, 0, tail},     {1e60, 1e60, 0.999, 0},
      {-1e60, -1e60, -0.95, 1},  {-300, -300, -0.95, 1},     {-300, k, -0.99, tail},
  };
  for (const Case& c : cases) {
    double h = c.h, kv = c.k, r = c.r;
    EXPECT_NEAR(mvbvu(&h, &kv, &r), c.expected, 1e-15) << c.h << " " << c.k << " " << c.r;
  }
  double h = NAN, kv = 0, r = 0;
  EXPECT_TRUE(isnan(mvbvu(&h, &kv, &r)));
}

// mvbvt_ with nu = 1, codes (2, 0) and a lower limit of -inf was not a
// number: the t kernel formed inf/inf. Infinite limits now give the limit.
TEST_F(FuzzFindings, TRectangleWithInfiniteLimits) {
  ASSERT_NE(mvbvt, nullptr);
  for (int nu : {1, 2, 5}) {
    double lower[2] = {-INFINITY, 0}, upper[2] = {0.4, 0.7};
    int two_zero[2] = {2, 0}, zero_zero[2] = {0, 0};
    double r = 0.0;
    const double with_infinite = mvbvt(&nu, lower, upper, two_zero, &r);
    const double open_interval = mvbvt(&nu, lower, upper, zero_zero, &r);
    EXPECT_NEAR(with_infinite, open_interval, 1e-15) << nu;

    double h = INFINITY, k = 0.3, rho = 0.5;
    EXPECT_NEAR(mvbvtl(&nu, &h, &k, &rho), mvstdt(&nu, &k), 1e-15) << nu;
    h = -INFINITY;
    EXPECT_NEAR(mvbvtl(&nu, &h, &k, &rho), 0.0, 1e-15) << nu;
  }
}

// mvbvtc_ with nu = 100647, r = -1 and limits near 1e-297 was not a
// number: h + k was not 0 but its square underflowed, and the ratio of the
// t series became 0/0 (it is exactly 1 there).
TEST_F(FuzzFindings, TKernelWithLimitsWhoseSquareUnderflows) {
  ASSERT_NE(mvbvtl, nullptr);
  for (int nu : {1, 2, 100647}) {
    for (double r : {-1.0, 1.0}) {
      double h = 1e-297, k = -r * 3e-297;
      const double p = mvbvtl(&nu, &h, &k, &r);
      // r = 1: P(X <= h, X <= k) = T(min(h, k)); r = -1: P(-k <= X <= h).
      double low = h < k ? h : k;
      const double expected = r > 0 ? mvstdt(&nu, &low) : 0.0;
      EXPECT_NEAR(p, expected, 1e-15) << nu << " " << r;
    }
  }
}

}  // namespace

namespace {

using Batch = decltype(&dllranmvt);

struct BatchRow {
  double errest = -1, value = -1, status = -1;
};

// One row of a classic batch function of libormid-mvt.
BatchRow solve_row(const ormid_test::HostLibrary& lib, const char* name, double n, double nu,
                   const double* lower, const double* upper, const double* infi,
                   const double* corr, double maxevl, double epsabs, double epsrel) {
  auto f = lib.function<Batch>(name);
  BatchRow r;
  if (f == nullptr) return r;
  double nrow = 1;
  f(&nrow, &n, &nu, const_cast<double*>(lower), const_cast<double*>(upper),
    const_cast<double*>(infi), const_cast<double*>(corr), &maxevl, &epsabs, &epsrel, &r.errest,
    &r.value, &r.status);
  return r;
}

// An error estimate or value that is not a number was reported as converged
// (status 0): dllranmvt and dllkromvt with the limits below gave NaN with
// status 0. Such results now carry status 1, in every classic method.
TEST(ClassicFuzzFindings, EstimatesThatAreNotNumbersAreNotConverged) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  const double lower[2] = {NAN, 1 - 1e-16}, upper[2] = {4.9e-324, 2}, infi[2] = {2, 0};
  const double corr[1] = {0};
  for (const char* name : {"dllranmvt", "dllkromvt", "dllsadmvt", "dllsphmvt"}) {
    const BatchRow r = solve_row(lib, name, 2, 1, lower, upper, infi, corr, 2, -2.6e232, 1);
    // The subregion method refuses a budget below one rule application.
    if (r.value != r.value || r.errest != r.errest) {
      EXPECT_NE(r.status, 0) << name;
    }
    EXPECT_GE(r.status, 0) << name;
  }
}

// One variable left whose interval probability is not a number (an upper
// limit that is not a number) was returned with status 0.
TEST(ClassicFuzzFindings, OneVariableThatIsNotANumberIsNotConverged) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  const double lower[1] = {1e100}, upper[1] = {NAN}, infi[1] = {0.999};
  for (const char* name : {"dllranmvt", "dllkromvt", "dllsadmvt", "dllsphmvt"}) {
    const BatchRow r = solve_row(lib, name, 1, 2, lower, upper, infi, nullptr, 3.99, 99, 1);
    EXPECT_TRUE(r.value != r.value) << name;
    EXPECT_EQ(r.status, 1) << name;
  }
}

// dllsadmvt with nrow 1, n 2, nu 1, lower (1, 2.9), upper (NaN, 1), codes
// (0, 0), maxevl 20000 and tolerances 0 never returned: the errors were not
// numbers, the same region was halved until its cells were narrower than the
// spacing of doubles, and the walk over the cells stalled. It now returns
// with status 1.
TEST(SubregionFuzzFindings, RegionsHalvedBeyondTheSpacingOfDoubles) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  const double lower[2] = {1, 2.9}, upper[2] = {NAN, 1}, infi[2] = {0, 0};
  const double corr[1] = {0};
  for (double maxevl : {20000.0, 200000.0}) {
    const BatchRow r = solve_row(lib, "dllsadmvt", 2, 1, lower, upper, infi, corr, maxevl, 0, 0);
    EXPECT_EQ(r.status, 1) << maxevl;
  }
}

// sphnct_(19, 8, 1e-300) and sphnct_(6, 100647, 2.2e-308) were not numbers:
// t * t / nu underflowed to 0 and the power formed 0/0. Such radii have
// probability 0 to double precision.
TEST(SphericalFuzzFindings, RadiiWhoseSquareUnderflows) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  auto sphnct = lib.function<double (*)(int*, int*, double*)>("sphnct_");
  ASSERT_NE(sphnct, nullptr);
  struct Case {
    int m, nu;
    double t;
  };
  for (Case c : {Case{19, 8, 1e-300}, Case{6, 100647, 2.2e-308}, Case{3, 1, 4.9e-324},
                 Case{50, 100000, 1e-160}}) {
    EXPECT_EQ(sphnct(&c.m, &c.nu, &c.t), 0.0) << c.m << " " << c.nu << " " << c.t;
  }
}

// mvtdst_ with two variables of a t problem, the first with its lower limit
// above its upper one, gave -0.022 from the bivariate closed form; the
// lattice integrand gives such an empty interval probability 0.
TEST(LatticeFuzzFindings, ReversedIntervalInTheBivariateClosedForm) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  auto mvtdst = lib.function<int (*)(int*, int*, double*, double*, int*, double*, double*, int*,
                                     double*, double*, double*, double*, int*)>("mvtdst_");
  ASSERT_NE(mvtdst, nullptr);
  for (int nu : {0, 7, 100000}) {
    for (int first_code : {2, 3}) {
      int n = 2, maxevl = 4000, status = -1;
      double lower[2] = {1e5, 1e5}, upper[2] = {2, 2}, dl[2] = {0, 0}, corr[1] = {0};
      int infi[2] = {first_code, 0};
      double epsabs = 1e-3, epsrel = 0, errest = -1, value = -1;
      mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &epsabs, &epsrel, &errest, &value,
             &status);
      EXPECT_EQ(value, 0.0) << nu << " " << first_code;
      EXPECT_EQ(status, 0) << nu;
    }
  }
}

}  // namespace
