// dllsobol as a host calls it: the library loaded by file name, the count
// passed and written back as a double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host_library.h"

namespace {

using SobolFn = int (*)(double*, double*);

constexpr double kUnwritten = -7.0;
constexpr double kFirst[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
constexpr double kSecond[6] = {0.25, 0.75, 0.25, 0.25, 0.75, 0.75};
// The second point of a coordinate that missed the first update: its
// level-2 direction number alone.
constexpr double kLevelTwo[6] = {0.75, 0.25, 0.75, 0.75, 0.25, 0.25};

// One load for the whole program, so that the generator's state persists
// between tests as it does in a host.
const ormid_test::HostLibrary& library() {
  static const ormid_test::HostLibrary lib(ormid_test::kSobolPath);
  return lib;
}

class SobolHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library().loaded());
    sobol_ = library().function<SobolFn>("dllsobol");
    ASSERT_NE(sobol_, nullptr);
    double n = -1.0;
    const int rc = sobol_(&n, x_);
    ASSERT_TRUE(rc == 0 || rc == 1);  // 0 only for the process's first start
    reset_x();
  }
  void reset_x() {
    for (double& v : x_) v = kUnwritten;
  }
  int call(double n) {
    n_ = n;
    return sobol_(&n_, x_);
  }
  void expect_point(const double* expected, int written) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(x_[k], k < written ? expected[k] : kUnwritten) << k;
  }

  SobolFn sobol_ = nullptr;
  double n_ = 0.0;
  double x_[8];
};

TEST_F(SobolHost, FirstFivePointsInSixDimensions) {
  const double expected[5][6] = {
      {0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
      {0.25, 0.75, 0.25, 0.25, 0.75, 0.75},
      {0.75, 0.25, 0.75, 0.75, 0.25, 0.25},
      {0.375, 0.625, 0.125, 0.625, 0.125, 0.875},
      {0.875, 0.125, 0.625, 0.125, 0.625, 0.375},
  };
  for (const auto& point : expected) {
    ASSERT_EQ(call(6.0), 0);
    EXPECT_EQ(n_, 6.0);
    expect_point(point, 6);
  }
}

TEST_F(SobolHost, SecondStartReturnsOneAndRestartsTheSequence) {
  double first[40][6];
  for (auto& p : first) {
    ASSERT_EQ(call(6.0), 0);
    for (int k = 0; k < 6; ++k) p[k] = x_[k];
  }
  reset_x();
  EXPECT_EQ(call(-1.0), 1);
  expect_point(kFirst, 0);  // a start writes no coordinates
  for (const auto& p : first) {
    ASSERT_EQ(call(6.0), 0);
    expect_point(p, 6);
  }
}

// The count is truncated toward zero to a 32-bit integer (NaN becomes 0,
// values beyond the range saturate) and written back; negative starts the
// sequence, 0 or more asks for min(count, 6) coordinates of the next point.
TEST_F(SobolHost, CountIsConvertedWrittenBackAndObeyed) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double n;
    double written_back;
    int written;  // coordinates written by a request; -1 for a start
  };
  const Case cases[] = {
      {0.0, 0.0, 0},
      {3.0, 3.0, 3},
      {9.9, 9.0, 6},
      {2.7, 2.0, 2},
      {0.9, 0.0, 0},
      {-0.5, 0.0, 0},  // truncates to 0: a request, not a start
      {-0.0, 0.0, 0},
      {5e-324, 0.0, 0},
      {-5e-324, 0.0, 0},
      {std::nan(""), 0.0, 0},
      {1e12, 2147483647.0, 6},
      {inf, 2147483647.0, 6},
      {2147483648.5, 2147483647.0, 6},
      {-1.5, -1.0, -1},
      {-1e12, -2147483648.0, -1},
      {-inf, -2147483648.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ASSERT_EQ(call(-1.0), 1);
    reset_x();
    if (c.written < 0) {
      ASSERT_EQ(call(6.0), 0);  // move away from the first point
      reset_x();
      EXPECT_EQ(call(c.n), 1);  // a start; the tables are already built
      EXPECT_EQ(n_, c.written_back);
      expect_point(kFirst, 0);
      ASSERT_EQ(call(6.0), 0);
      expect_point(kFirst, 6);  // restarted
    } else {
      EXPECT_EQ(call(c.n), 0);
      EXPECT_EQ(n_, c.written_back);
      EXPECT_FALSE(std::signbit(n_));
      expect_point(kFirst, c.written);
      // The request advanced the counter, whatever it wrote.
      reset_x();
      ASSERT_EQ(call(6.0), 0);
      for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(x_[k], k < c.written ? kSecond[k] : kLevelTwo[k]) << k;
      }
      EXPECT_EQ(x_[6], kUnwritten);
    }
  }
}

}  // namespace
