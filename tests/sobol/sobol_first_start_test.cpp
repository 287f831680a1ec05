// dllsobol in a process that has never started the sequence. The generator
// is per process, so this program holds a single test and nothing else may
// call the library before it.
#include <gtest/gtest.h>

#include "host_library.h"

namespace {

using SobolFn = int (*)(double*, double*);

TEST(SobolFirstStart, RequestsBeforeAnyStartWriteZerosThenTheFirstStartBuilds) {
  const ormid_test::HostLibrary lib(ormid_test::kSobolPath);
  ASSERT_TRUE(lib.loaded());
  const auto sobol = lib.function<SobolFn>("dllsobol");
  ASSERT_NE(sobol, nullptr);

  double x[8];
  for (double& v : x) v = -7.0;
  double n = 7.5;
  EXPECT_EQ(sobol(&n, x), 0);
  EXPECT_EQ(n, 7.0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(x[k], k < 6 ? 0.0 : -7.0) << k;
  n = 6.0;
  EXPECT_EQ(sobol(&n, x), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(x[k], 0.0) << k;

  n = -1.0;
  EXPECT_EQ(sobol(&n, x), 0);  // builds the tables
  n = 6.0;
  EXPECT_EQ(sobol(&n, x), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(x[k], 0.5) << k;
  EXPECT_EQ(sobol(&n, x), 0);
  const double second[6] = {0.25, 0.75, 0.25, 0.25, 0.75, 0.75};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(x[k], second[k]) << k;

  n = -1.0;
  EXPECT_EQ(sobol(&n, x), 1);  // the tables are already built
  n = 6.0;
  EXPECT_EQ(sobol(&n, x), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(x[k], 0.5) << k;
}

}  // namespace
