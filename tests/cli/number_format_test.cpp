// The program's number formatter against the C library's: the shortest of
// %.15g, %.16g, %.17g that reads back as the same double, for random bit
// patterns of every magnitude and for the awkward cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "cli/numbers.h"

namespace {

std::string printf_shortest(double x) {
  char buffer[40];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  return buffer;
}

TEST(NumberFormat, SameTextAsPrintfShortestOfFifteenToSeventeenDigits) {
  const double awkward[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3, 2.0 / 3, 100, 1e15, 1e16,
                            1e17, 123456789012345678.0, 1e-4, 1e-5, 0.00012345, 9.5e-5,
                            999999999999999.9, 9999999999999998.0, 1e21, 1e100, 1e-100,
                            1e308, DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 5e-324, 0.3, 2.5e-10,
                            0.99999999999999989, 1.0000000000000002, 0.1 + 0.2};
  for (double x : awkward) EXPECT_EQ(ormid_cli::format_number(x), printf_shortest(x)) << x;
  std::mt19937_64 bits(20261221);
  for (int i = 0; i < 300000; ++i) {
    unsigned long long pattern = bits();
    double x;
    std::memcpy(&x, &pattern, sizeof x);
    if (!std::isfinite(x)) continue;
    ASSERT_EQ(ormid_cli::format_number(x), printf_shortest(x)) << pattern;
  }
  // Values of the sizes the program prints most: probabilities and points.
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 300000; ++i) {
    double x = unit(bits) * std::pow(10.0, static_cast<int>(bits() % 12) - 8);
    ASSERT_EQ(ormid_cli::format_number(x), printf_shortest(x)) << x;
  }
  EXPECT_EQ(ormid_cli::format_number(NAN), "nan");
  EXPECT_EQ(ormid_cli::format_number(-INFINITY), "-inf");
}

}  // namespace
