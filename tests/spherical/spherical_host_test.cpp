// The spherical-radial batch functions and sphnct_ as a host calls them:
// dllsphmvt and sphnct_ from libormid-mvt, _dllsphmvt from libormid-mvt1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host_library.h"

namespace {

using ormid_test::HostLibrary;
using BatchFn = int (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                        double*, double*, double*, double*, double*);
using RadialFn = double (*)(int*, int*, double*);

// Test parameter that lets the same checks run against each library, whose batch functions are
// exported under different names.
struct Library {
  const char* path;
  const char* batch_name;
};

class SphericalHostBatch : public ::testing::TestWithParam<Library> {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test calls through a null batch_.
  void SetUp() override {
    lib_ = std::make_unique<HostLibrary>(GetParam().path);
    ASSERT_TRUE(lib_->loaded());
    batch_ = lib_->function<BatchFn>(GetParam().batch_name);
    ASSERT_NE(batch_, nullptr);
  }
  std::unique_ptr<HostLibrary> lib_;
  BatchFn batch_ = nullptr;
};

TEST_P(SphericalHostBatch, RowsOfTwoVariablesWithOneDegreeOfFreedom) {
  // Row 0: the orthant below 0 (1/3); row 1: limits -1e10, 1e10 (1 up to
  // about 1.3e-10); row 2: both codes -1 (1 exactly); row 3: code -0.5
  // truncates to 0, so it repeats row 0.
  double nrow = 4, n = 2.7, nu = 1.9, corr = 0.5, maxevl = 1e6, epsabs = 1e-3, epsrel = 0;
  // Limits and codes lie row after row: n = 2.7 truncates to 2, so row r reads entries 2r and 2r +
  // 1. Two variables have a single correlation, and all four rows share corr.
  double lower[8] = {0, 0, -1e10, -1e10, 0, 0, 0, 0};
  double upper[8] = {0, 0, 1e10, 1e10, 0, 0, 0, 0};
  double infi[8] = {0, 0, 2, 2, -1, -1, -0.5, 0};
  double errest[4], value[4], status[4];
  EXPECT_EQ(batch_(&nrow, &n, &nu, lower, upper, infi, &corr, &maxevl, &epsabs, &epsrel, errest,
                   value, status),
            0);
  for (int row : {0, 3}) {
    EXPECT_EQ(status[row], 0.0) << row;
    EXPECT_LE(errest[row], 1e-3) << row;
    // The tolerance is the row's own error estimate, which the line before caps at 1e-3, so a
    // loose estimate cannot hide a wrong value.
    EXPECT_NEAR(value[row], 1.0 / 3.0, errest[row]) << row;
  }
  // Rows 0 and 3 pose the same problem, so restarting the generator for each row would make these
  // two values equal.
  EXPECT_NE(value[0], value[3]);  // the generator moved on between the rows
  EXPECT_EQ(status[1], 0.0);
  EXPECT_NEAR(value[1], 1.0, 1e-9);
  // Exact comparison holds because a row without limits needs no integration.
  EXPECT_EQ(value[2], 1.0);
  EXPECT_EQ(errest[2], 0.0);
  EXPECT_EQ(status[2], 0.0);
}

TEST_P(SphericalHostBatch, OutOfRangeRowsReportStatusTwo) {
  double nrow = 2, maxevl = 1000, epsabs = 1e-3, epsrel = 0;
  // Sized for the largest n tried: 2 rows of 51 variables, and 51 * 50 / 2 = 1275 correlations.
  double lower[102] = {}, upper[102] = {}, infi[102] = {};
  double corr[51 * 25] = {};
  struct Case {
    double n, nu;
  };
  // 51 is one above the largest accepted dimension; 0.9 truncates to 0, one below the smallest n
  // or nu.
  for (Case c : {Case{51, 3}, Case{0.9, 3}, Case{2, 0.9}, Case{2, -2}, Case{2, NAN}}) {
    // The start value -7 differs from each expected result, so an output left unwritten in either
    // row fails.
    double errest[2] = {-7, -7}, value[2] = {-7, -7}, status[2] = {-7, -7};
    batch_(&nrow, &c.n, &c.nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, errest, value,
           status);
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(status[row], 2.0) << c.n << " " << c.nu;
      EXPECT_EQ(value[row], 0.0);
      EXPECT_EQ(errest[row], 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SphericalHostBatch,
                         ::testing::Values(Library{ormid_test::kMvtPath, "dllsphmvt"},
                                           Library{ormid_test::kMvt1Path, "_dllsphmvt"}));

TEST(SphericalHostRadial, ExportedByTheCombinedLibraryOnly) {
  HostLibrary mvt(ormid_test::kMvtPath);
  const RadialFn sphnct = mvt.function<RadialFn>("sphnct_");
  ASSERT_NE(sphnct, nullptr);
  int m = 2, nu = 1;
  double t = 20;
  // For m = 2 the probability is 1 - (1 + t * t / nu)^(-nu / 2); t = 20 and nu = 1 give 1 - 1 /
  // sqrt(401).
  EXPECT_NEAR(sphnct(&m, &nu, &t), 1 - 1 / std::sqrt(401.0), 1e-15);
  m = 3, nu = 5, t = 1.5;
  EXPECT_NEAR(sphnct(&m, &nu, &t), 0.433, 5e-4);
  t = INFINITY;
  EXPECT_EQ(sphnct(&m, &nu, &t), 1.0);
  // The square of 1e300 overflows a double, yet the result must be 1 and not the NaN of infinity
  // over infinity.
  t = 1e300;
  EXPECT_EQ(sphnct(&m, &nu, &t), 1.0);
  t = -1;
  EXPECT_EQ(sphnct(&m, &nu, &t), 0.0);
  nu = 0, t = 1.5;
  EXPECT_TRUE(std::isnan(sphnct(&m, &nu, &t)));

  HostLibrary mvt1(ormid_test::kMvt1Path);
  EXPECT_EQ(mvt1.symbol("sphnct_"), nullptr);
  EXPECT_EQ(mvt1.symbol("sphmvt_"), nullptr);
  EXPECT_EQ(mvt.symbol("sphmvt_"), nullptr);
}

}  // namespace
