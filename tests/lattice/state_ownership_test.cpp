// libormid-mvt and libormid-mvt2 loaded into one process with RTLD_GLOBAL:
// each library draws its own mvuni_ sequence from its start and has its own
// ptblck_. A program of its own, because the generators' state belongs to
// the process: it must never have drawn a number before.
#include <gtest/gtest.h>

#include "lattice_host.h"

namespace {

using ormid_test::LatticeHost;

TEST(LatticeStateOwnership, EachLibraryOwnsItsGeneratorAndCounter) {
  const LatticeHost mvt(ormid_test::kMvtPath, RTLD_NOW | RTLD_GLOBAL);
  const LatticeHost mvt2(ormid_test::kMvt2Path, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_TRUE(mvt.ok());
  ASSERT_TRUE(mvt2.ok());
  ASSERT_NE(mvt.ptblck, mvt2.ptblck);

  // Interleaved draws: both libraries start from the load-time state.
  const double expected[3] = {0.122211, 0.000106353, 0.410312};
  for (int i = 0; i < 3; ++i) {
    const double a = mvt.mvuni();
    const double b = mvt2.mvuni();
    EXPECT_EQ(a, b) << i;
    EXPECT_NEAR(a, expected[i], 5e-6 * expected[i]) << i;
  }

  // An integration in one library leaves the other's counter alone.
  *mvt.ptblck = 0;
  *mvt2.ptblck = 0;
  const auto r = mvt.solve(3, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, 100, 1e-12, 0);
  EXPECT_EQ(r.evaluations, 496);
  EXPECT_EQ(*mvt.ptblck, 496);
  EXPECT_EQ(*mvt2.ptblck, 0);
  const auto s = mvt2.solve(3, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, 1248, 1e-12, 0);
  EXPECT_EQ(s.evaluations, 1248);
  EXPECT_EQ(*mvt.ptblck, 496);

  // The libormid-mvt integration drew 3 * 8 numbers; libormid-mvt2 drew
  // 3 * 16: their next draws differ, each continuing its own sequence.
  EXPECT_NE(mvt.mvuni(), mvt2.mvuni());
}

}  // namespace
