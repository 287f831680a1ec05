// The mends of extreme inputs leave ordinary inputs bit for bit as they
// were: every value of the grid equals the committed output, except that a
// rectangle or complement probability the old sums left below 0 or above 1
// now lies in [0, 1].
#include <gtest/gtest.h>

#include <cstring>

#include "ordinary_grid.h"

namespace {

const double kOldOutputs[] = {
#include "reference/ordinary_outputs.inc"
};

TEST(OrdinaryInputs, OutputsUnchangedToTheBit) {
  size_t i = 0;
  int clamped = 0;
  ordinary_grid::for_each_value([&](const char* what, double value) {
    ASSERT_LT(i, sizeof kOldOutputs / sizeof kOldOutputs[0]);
    const double old = kOldOutputs[i++];
    // Orthant kernels are not moved into [0, 1]; only the fronts are, and a
    // front's sum of corners may then round differently.
    if ((old < 0 || old > 1) && std::strncmp(what, "orthant", 7) != 0) {
      ++clamped;
      const double in_unit = old < 0 ? 0.0 : 1.0;
      EXPECT_TRUE(value >= 0 && value <= 1 && std::fabs(value - in_unit) < 1e-12)
          << what << ": " << value << " was " << old;
      return;
    }
    EXPECT_EQ(std::memcmp(&value, &old, sizeof value), 0)
        << what << ": " << value << " was " << old;
  });
  EXPECT_EQ(i, sizeof kOldOutputs / sizeof kOldOutputs[0]);
  RecordProperty("clamped", clamped);
}

}  // namespace
