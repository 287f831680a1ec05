// Skip-ahead of the combined generator against stepping one by one.
#include "mvt/rng/skip_ahead.h"

#include <gtest/gtest.h>

namespace {

using ormid::CombinedMrgState;

bool same(const CombinedMrgState& a, const CombinedMrgState& b) {
  return a.x10 == b.x10 && a.x11 == b.x11 && a.x12 == b.x12 && a.x20 == b.x20 &&
         a.x21 == b.x21 && a.x22 == b.x22;
}

TEST(SkipAhead, JumpsEqualSteppingOneByOne) {
  for (const CombinedMrgState start : {ormid::kLatticeUniformStart, ormid::kClassicUniformStart}) {
    // The stepped state is kept from one count to the next, so the counts must ascend. The whole
    // list then costs 300001 steps for each start.
    CombinedMrgState stepped = start;
    uint64_t done = 0;
    for (const uint64_t n : {0ull, 1ull, 2ull, 3ull, 4ull, 17ull, 1000ull, 65537ull, 300001ull}) {
      while (done < n) {
        ormid::next_uniform(stepped);
        ++done;
      }
      // Each jump begins again at the start state and covers all n steps at once. The count 0
      // checks that an empty jump changes nothing.
      CombinedMrgState jumped = start;
      ormid::advance(jumped, ormid::repeat_jump(ormid::one_step_jump(), n));
      EXPECT_TRUE(same(jumped, stepped)) << n << " steps";
    }
  }
}

TEST(SkipAhead, PowersOfTwoComposeLikeTheirExponents) {
  // 2^20 steps as one power, as 2^10 steps 1024 times, and as 1048576
  // single steps agree,
  // and the uniform that follows is the one of stepping.
  CombinedMrgState a = ormid::kLatticeUniformStart;
  CombinedMrgState b = a;
  CombinedMrgState c = a;
  CombinedMrgState d = a;
  ormid::advance(a, ormid::power_of_two_jump(20));
  const ormid::CombinedMrgJump half = ormid::power_of_two_jump(10);
  ormid::advance(b, ormid::repeat_jump(half, 1024));
  ormid::advance(c, ormid::repeat_jump(ormid::one_step_jump(), 1u << 20));
  // The slow reference for the three jumps above it, which reach the same count by different
  // compositions.
  for (int i = 0; i < (1 << 20); ++i) ormid::next_uniform(d);
  EXPECT_TRUE(same(a, b));
  EXPECT_TRUE(same(a, c));
  EXPECT_TRUE(same(a, d));
  EXPECT_EQ(ormid::next_uniform(a), ormid::next_uniform(d));
}

TEST(SkipAhead, LongJumpsKeepValidStates) {
  CombinedMrgState s = ormid::kClassicUniformStart;
  // This is 2^112 times (2^64 - 1) steps, nearly 2^176, far too many to check by stepping. The
  // test therefore checks only that the state stays in range.
  ormid::advance(s, ormid::repeat_jump(ormid::power_of_two_jump(112), 0xFFFFFFFFFFFFFFFFull));
  // The two halves of the state have different upper bounds, so they are checked apart.
  for (const int32_t v : {s.x10, s.x11, s.x12}) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 2147483647);
  }
  for (const int32_t v : {s.x20, s.x21, s.x22}) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 2145483479);
  }
  const double u = ormid::next_uniform(s);
  EXPECT_GT(u, 0.0);
  EXPECT_LT(u, 1.0);
}

}  // namespace
