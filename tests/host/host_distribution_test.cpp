// The distribution functions as a host sees them: looked up by name in each
// library that exports them, every argument by address.
#include <gtest/gtest.h>

#include <cmath>

#include "host_library.h"
#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"

namespace {

using ormid_test::HostLibrary;

using Fn1 = double (*)(double*);
using FnIntD = double (*)(int*, double*);
using FnDD = double (*)(double*, double*);
using FnBvtl = double (*)(int*, double*, double*, double*);
using FnBvu = double (*)(double*, double*, double*);
using FnBvn = double (*)(double*, double*, int*, double*);
using FnBvt = double (*)(int*, double*, double*, int*, double*);

// Needs no members of its own: the parameter is the library path, and the test opens the library
// itself.
class HostDistribution : public ::testing::TestWithParam<const char*> {};

TEST_P(HostDistribution, ExportsAnswerLikeTheCore) {
  HostLibrary lib(GetParam());
  ASSERT_TRUE(lib.loaded());
  auto mvphi = lib.function<Fn1>("mvphi_");
  auto mvphnv = lib.function<Fn1>("mvphnv_");
  auto mvstdt = lib.function<FnIntD>("mvstdt_");
  auto dsign = lib.function<FnDD>("d_sign");
  auto mvbvtl = lib.function<FnBvtl>("mvbvtl_");
  auto mvbvu = lib.function<FnBvu>("mvbvu_");
  auto mvbvn = lib.function<FnBvn>("mvbvn_");
  auto mvbvt = lib.function<FnBvt>("mvbvt_");
  auto mvbvtc = lib.function<FnBvt>("mvbvtc_");
  // All lookups are checked before the first call, since calling a null pointer would crash the
  // program and lose the report.
  ASSERT_TRUE(mvphi && mvphnv && mvstdt && dsign && mvbvtl && mvbvu && mvbvn && mvbvt && mvbvtc);

  double z = 1.96, p = 0.975, t = 2.5, a = 2, b = -0.0;
  int nu = 5;
  // Exact equality is meant here and below: an export has to return the very double that the core
  // function gives for the same arguments.
  EXPECT_EQ(mvphi(&z), ormid::normal_cdf(1.96));
  EXPECT_EQ(mvphnv(&p), ormid::normal_quantile(0.975));
  EXPECT_EQ(mvstdt(&nu, &t), ormid::student_cdf(5, 2.5));
  // The sign of b is carried over to a, with negative zero counted as not negative. The result is
  // therefore 2, where std::copysign would give -2.
  EXPECT_EQ(dsign(&a, &b), 2);

  double h = 0.5, k = -0.3, r = -0.6;
  EXPECT_EQ(mvbvtl(&nu, &h, &k, &r), ormid::bvt_lower_orthant(5, 0.5, -0.3, -0.6));
  EXPECT_EQ(mvbvu(&h, &k, &r), ormid::bvn_upper_orthant(0.5, -0.3, -0.6));

  double lower[2] = {-1, -1}, upper[2] = {1, 1};
  int codes[2] = {2, 2};
  // P(-1 <= X <= 1), about 0.683. With correlation 0 the two variables are independent, so the
  // rectangle has the square of it, about 0.466.
  const double inside = ormid::normal_cdf(1) - ormid::normal_cdf(-1);
  double zero = 0;
  EXPECT_NEAR(mvbvn(lower, upper, codes, &zero), inside * inside, 1e-15);
  int normal = 0;
  // Zero degrees of freedom has to take the normal path and give the same double as mvbvn_.
  EXPECT_EQ(mvbvt(&normal, lower, upper, codes, &zero), mvbvn(lower, upper, codes, &zero));
  // mvbvtc_ measures the region where both variables lie outside their intervals, here about 0.317
  // squared or 0.101. This is not one minus the rectangle, which would be about 0.534.
  EXPECT_NEAR(mvbvtc(&normal, lower, upper, codes, &zero), (1 - inside) * (1 - inside), 1e-15);
  // Inputs are never written through.
  EXPECT_EQ(lower[0], -1);
  EXPECT_EQ(codes[1], 2);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HostDistribution,
                         ::testing::Values(ormid_test::kMvtPath, ormid_test::kMvt2Path));

// TEST takes HostDistribution as a plain suite name and not as the fixture above. The
// parameterized tests run under Libraries/HostDistribution, so the two do not clash.
TEST(HostDistribution, SignTransferIsAlsoInTheClassicLibrary) {
  HostLibrary lib(ormid_test::kMvt1Path);
  auto dsign = lib.function<FnDD>("d_sign");
  ASSERT_NE(dsign, nullptr);
  double a = 3, b = -1;
  EXPECT_EQ(dsign(&a, &b), -3);
}

}  // namespace
