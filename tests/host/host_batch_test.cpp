// dllmvbvt as a host calls it: every scalar and array element a double.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host_library.h"
#include "mvt/dist/bivariate.h"

namespace {

using ormid_test::HostLibrary;
using Dllmvbvt = int (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                         double*, double*);

// Runs each test once per library path, with the library opened and dllmvbvt looked up anew in
// SetUp.
class HostBivariateBatch : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    lib_ = std::make_unique<HostLibrary>(GetParam());
    batch_ = lib_->function<Dllmvbvt>("dllmvbvt");
    ASSERT_NE(batch_, nullptr);
  }
  // batch_ points to code of the library that lib_ opened, so lib_ is held for the whole test.
  std::unique_ptr<HostLibrary> lib_;
  Dllmvbvt batch_ = nullptr;
};

TEST_P(HostBivariateBatch, EachRowUsesItsOwnCorrelationAndCodes) {
  double nrow = 3, nu = 0;
  double l1[3] = {0, 0, -1}, u1[3] = {0, 0, 1}, l2[3] = {0, 0, -1}, u2[3] = {0, 0, 1};
  // The code 2.9 in the third row counts as 2, an interval with both limits, as the comparison
  // with codes {2, 2} below shows.
  double c1[3] = {0, 0, 2.9}, c2[3] = {0, 0, 2}, corr[3] = {0.5, -0.5, 0}, value[3];
  EXPECT_EQ(batch_(&nrow, &nu, l1, u1, l2, u2, c1, c2, corr, value), 0);
  const double pi = 3.141592653589793;
  // A normal orthant at the origin has probability 1/4 + asin(r)/(2 pi): 1/3 for r = 0.5 and 1/6
  // for r = -0.5.
  EXPECT_NEAR(value[0], 0.25 + std::asin(0.5) / (2 * pi), 1e-15);
  EXPECT_NEAR(value[1], 0.25 - std::asin(0.5) / (2 * pi), 1e-15);
  const double lo[2] = {-1, -1}, hi[2] = {1, 1};
  const int two[2] = {2, 2};
  EXPECT_EQ(value[2], ormid::bivariate_rectangle(0, lo, hi, two, 0));
}

TEST_P(HostBivariateBatch, DegreesOfFreedomAreTruncated) {
  // The row count 1.9 means one row. The arrays hold one element, so rounding it up to 2 would
  // read and write past their ends.
  double nrow = 1.9, l[1] = {-0.4}, u[1] = {0.8}, codes[1] = {2}, corr[1] = {0.3}, value[1];
  const double lo[2] = {-0.4, -0.4}, hi[2] = {0.8, 0.8};
  const int two[2] = {2, 2};
  // The list type is spelled out because NAN is a float, and a bare list mixing it with doubles
  // has no deducible type.
  for (double nu : std::initializer_list<double>{3.7, -0.5, NAN}) {
    batch_(&nrow, &nu, l, u, l, u, codes, codes, corr, value);
    // 3.7 becomes 3, while -0.5 and NaN become 0, the normal case. NaN is tested first because
    // converting it to int is undefined.
    const int dof = std::isnan(nu) ? 0 : static_cast<int>(nu);
    EXPECT_EQ(value[0], ormid::bivariate_rectangle(dof, lo, hi, two, 0.3)) << nu;
  }
  // A code of -0.5 truncates to 0: the interval below the upper limit.
  double nu = 2, minus_half[1] = {-0.5}, zero[1] = {0}, v2[1];
  batch_(&nrow, &nu, l, u, l, u, minus_half, minus_half, corr, value);
  batch_(&nrow, &nu, l, u, l, u, zero, zero, corr, v2);
  EXPECT_EQ(value[0], v2[0]);
}

// Counts that truncate to zero, negative counts and NaN all mean no rows, and the call still
// returns 0. The -7 in value is no possible probability, so any write would show.
TEST_P(HostBivariateBatch, NoRowsWritesNothing) {
  double nu = 0, value[1] = {-7}, unused[1] = {0};
  for (double nrow : std::initializer_list<double>{0.0, 0.99, -1.0, NAN}) {
    EXPECT_EQ(batch_(&nrow, &nu, unused, unused, unused, unused, unused, unused, unused, value), 0);
  }
  EXPECT_EQ(value[0], -7);
}

// Both libraries export dllmvbvt and must pass the same tests.
INSTANTIATE_TEST_SUITE_P(Libraries, HostBivariateBatch,
                         ::testing::Values(ormid_test::kMvtPath, ormid_test::kMvt2Path));

}  // namespace
