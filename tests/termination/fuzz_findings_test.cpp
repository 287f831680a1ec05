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
