// The Sobol generator over an explicit state: table build, Gray-code order,
// exhaustion of the 30 bits, and the net property of every pair of
// dimensions.
#include "sobol/sobol_generator.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <cmath>
#include <vector>

namespace {

using ormid::sobol::kDimensions;
using ormid::sobol::kLevels;
using ormid::sobol::State;

constexpr double kUnwritten = -7.0;

// Degree and coefficients a(1) .. a(d-1) of each dimension's primitive
// polynomial x^d + a(1) x^(d-1) + ... + a(d-1) x + 1, written out here
// independently of the generator's packed encoding.
struct Polynomial {
  int degree;
  std::vector<int> inner;  // a(1) .. a(d-1)
  std::vector<uint64_t> initial;  // m(1) .. m(d)
};
const Polynomial kPolynomials[kDimensions] = {
    {1, {}, {1}},            // x + 1
    {2, {1}, {1, 1}},        // x^2 + x + 1
    {3, {0, 1}, {1, 3, 7}},  // x^3 + x + 1
    {3, {1, 0}, {1, 3, 3}},  // x^3 + x^2 + 1
    {4, {0, 0, 1}, {1, 1, 3, 13}},  // x^4 + x + 1
    {4, {1, 0, 0}, {1, 1, 5, 9}},   // x^4 + x^3 + 1
};

// Sobol's recurrence on the odd integers m(j):
// m(j) = 2^d m(j-d) xor m(j-d) xor sum over l of 2^l a(l) m(j-l).
std::vector<uint64_t> direction_integers(const Polynomial& p) {
  std::vector<uint64_t> m(p.initial);
  for (int j = p.degree + 1; j <= kLevels; ++j) {
    uint64_t v = (m[j - p.degree - 1] << p.degree) ^ m[j - p.degree - 1];
    for (int l = 1; l < p.degree; ++l) {
      if (p.inner[l - 1]) v ^= m[j - l - 1] << l;
    }
    m.push_back(v);
  }
  return m;
}

uint64_t direction(const State& s, int level, int dim) {
  return s.direction[(level - 1) * kDimensions + (dim - 1)];
}

State started() {
  State s = ormid::sobol::kLoadState;
  EXPECT_EQ(ormid::sobol::start(s), 0);
  return s;
}

// The Sobol point of index i in Gray-code order, computed directly: the
// exclusive-or of the direction numbers at the set bits of i xor (i >> 1).
uint64_t direct_point(const State& s, uint64_t index, int dim) {
  const uint64_t gray = index ^ (index >> 1);
  uint64_t point = 0;
  for (int level = 1; level <= kLevels; ++level) {
    if ((gray >> (level - 1)) & 1u) point ^= direction(s, level, dim);
  }
  return point;
}

TEST(SobolTable, LoadStateHoldsInitialValuesAndRecurrenceUpToLevelFour) {
  const State s = ormid::sobol::kLoadState;
  EXPECT_EQ(s.scale, 0.0);
  for (int k = 1; k <= kDimensions; ++k) {
    const std::vector<uint64_t> m = direction_integers(kPolynomials[k - 1]);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(direction(s, j, k), m[j - 1]) << "dim " << k;
    for (int j = 5; j <= kLevels; ++j) EXPECT_EQ(direction(s, j, k), 0u);
  }
}

TEST(SobolTable, FirstStartBuildsEveryLevelFromTheRecurrence) {
  const State s = started();
  EXPECT_EQ(s.scale, 9.313225746154785e-10);
  EXPECT_EQ(s.scale, std::ldexp(1.0, -30));
  for (int k = 1; k <= kDimensions; ++k) {
    const std::vector<uint64_t> m = direction_integers(kPolynomials[k - 1]);
    for (int j = 1; j <= kLevels; ++j) {
      EXPECT_EQ(m[j - 1] % 2, 1u);
      EXPECT_LT(m[j - 1], uint64_t{1} << j);
      EXPECT_EQ(direction(s, j, k), m[j - 1] << (kLevels - j)) << "level " << j << " dim " << k;
    }
  }
}

TEST(SobolGenerator, FirstFivePointsInSixDimensions) {
  State s = started();
  const double expected[5][kDimensions] = {
      {0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
      {0.25, 0.75, 0.25, 0.25, 0.75, 0.75},
      {0.75, 0.25, 0.75, 0.75, 0.25, 0.25},
      {0.375, 0.625, 0.125, 0.625, 0.125, 0.875},
      {0.875, 0.125, 0.625, 0.125, 0.625, 0.375},
  };
  for (const auto& point : expected) {
    double x[kDimensions];
    ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
    for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(x[k], point[k]);
  }
}

TEST(SobolGenerator, RestartFindsTableBuiltAndReproducesTheSequence) {
  State s = started();
  double first[50][kDimensions];
  for (auto& x : first) ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
  const State built = s;
  EXPECT_EQ(ormid::sobol::start(s), 1);
  EXPECT_EQ(s.requests, 0u);
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(s.point[k], 0u);
  for (int i = 0; i < kLevels * kDimensions; ++i) EXPECT_EQ(s.direction[i], built.direction[i]);
  for (const auto& expected : first) {
    double x[kDimensions];
    ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
    for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(x[k], expected[k]);
  }
}

TEST(SobolGenerator, PointsFollowGrayCodeOrder) {
  State s = started();
  for (uint64_t index = 1; index <= 5000; ++index) {
    double x[kDimensions];
    ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
    for (int k = 1; k <= kDimensions; ++k) {
      ASSERT_EQ(s.point[k - 1], direct_point(s, index, k)) << "index " << index;
      ASSERT_EQ(x[k - 1], std::ldexp(static_cast<double>(direct_point(s, index, k)), -30));
    }
  }
}

TEST(SobolGenerator, CountSelectsTheCoordinatesWritten) {
  struct Case {
    int32_t count;
    int written;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {INT32_MAX, 6}};
  for (const Case& c : cases) {
    State s = started();
    double x[8];
    for (double& v : x) v = kUnwritten;
    ASSERT_EQ(ormid::sobol::next_point(s, c.count, x), 0);
    EXPECT_EQ(s.requests, 1u) << "count " << c.count;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(x[k], k < c.written ? 0.5 : kUnwritten) << "count " << c.count;
    // Only the requested coordinates took the update.
    for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(s.point[k], k < c.written ? 1u << 29 : 0u);
  }
}

TEST(SobolGenerator, RequestWithNoCoordinatesStillAdvances) {
  State s = started();
  double x[kDimensions];
  ASSERT_EQ(ormid::sobol::next_point(s, 0, x), 0);
  ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
  // The second request takes the level-2 update (the first would take level
  // 1, giving 0.5), applied to coordinates that missed the first update.
  for (int k = 1; k <= kDimensions; ++k) {
    EXPECT_EQ(x[k - 1], std::ldexp(static_cast<double>(direction(s, 2, k)), -30));
  }
  EXPECT_EQ(x[0], 0.75);
  EXPECT_EQ(x[1], 0.25);
}

TEST(SobolGenerator, ThirtyBitsExhaustAfterTwoToTheThirtyMinusOnePoints) {
  constexpr uint64_t kLast = (uint64_t{1} << 30) - 1;
  State s = started();
  // Place the generator just after point 2^30 - 2.
  s.requests = kLast - 1;
  for (int k = 1; k <= kDimensions; ++k) s.point[k - 1] = direct_point(s, kLast - 1, k);

  double x[8];
  ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);  // point 2^30 - 1, the last
  for (int k = 1; k <= kDimensions; ++k) {
    EXPECT_EQ(s.point[k - 1], direct_point(s, kLast, k));
    EXPECT_EQ(s.point[k - 1], direction(s, 30, k));
  }

  for (double& v : x) v = kUnwritten;
  const State before = s;
  EXPECT_EQ(ormid::sobol::next_point(s, kDimensions, x), 1);
  for (double v : x) EXPECT_EQ(v, kUnwritten);
  EXPECT_EQ(s.requests, kLast + 1);
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(s.point[k], before.point[k]);

  // The counter runs on: the next request takes the level-1 update again.
  ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
  for (int k = 1; k <= kDimensions; ++k) {
    EXPECT_EQ(s.point[k - 1], before.point[k - 1] ^ direction(s, 1, k));
  }

  // Only the low 30 bits of the counter choose the level.
  for (uint64_t counter : {(uint64_t{1} << 31) - 1, (uint64_t{1} << 40) + kLast}) {
    s.requests = counter;
    EXPECT_EQ(ormid::sobol::next_point(s, kDimensions, x), 1) << counter;
  }
  s.requests = uint64_t{1} << 40;
  const uint64_t point1 = s.point[0];
  EXPECT_EQ(ormid::sobol::next_point(s, 1, x), 0);
  EXPECT_EQ(s.point[0], point1 ^ direction(s, 1, 1));

  // A restart recovers the sequence.
  EXPECT_EQ(ormid::sobol::start(s), 1);
  ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(x[k], 0.5);
}

TEST(SobolGenerator, RequestsBeforeAnyStartWriteZerosAndLeaveTheTableUnbuilt) {
  State s = ormid::sobol::kLoadState;
  double x[8];
  for (double& v : x) v = kUnwritten;
  EXPECT_EQ(ormid::sobol::next_point(s, 8, x), 0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(x[k], k < kDimensions ? 0.0 : kUnwritten);
  // The update used the unshifted initial values at level 1.
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(s.point[k], 1u);
  EXPECT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);  // level 2
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(x[k], 0.0);
  for (int k = 1; k <= kDimensions; ++k) EXPECT_EQ(s.point[k - 1], 1u ^ direction(s, 2, k));

  // The first start still builds the table and starts from the first point.
  EXPECT_EQ(ormid::sobol::start(s), 0);
  EXPECT_EQ(ormid::sobol::next_point(s, kDimensions, x), 0);
  for (int k = 0; k < kDimensions; ++k) EXPECT_EQ(x[k], 0.5);
}

// The origin, which the sequence omits, with the first 2^k - 1 points forms
// a (t, k, 2)-net in every pair of dimensions, t being the sum of (degree - 1)
// of the two polynomials: every elementary box of volume 2^(t-k) holds
// exactly 2^t of the 2^k points.
TEST(SobolGenerator, EveryPairOfDimensionsFormsANet) {
  constexpr int kMaxK = 12;
  constexpr int kPoints = 1 << kMaxK;
  State s = started();
  std::vector<double> points(kPoints * kDimensions, 0.0);  // row 0: the origin
  for (int i = 1; i < kPoints; ++i) {
    ASSERT_EQ(ormid::sobol::next_point(s, kDimensions, &points[i * kDimensions]), 0);
  }
  for (int a = 0; a < kDimensions; ++a) {
    for (int b = a + 1; b < kDimensions; ++b) {
      const int t = kPolynomials[a].degree - 1 + kPolynomials[b].degree - 1;
      for (int k = t; k <= kMaxK; ++k) {
        const int n = 1 << k;
        // Boxes of 2^-qa by 2^-qb with qa + qb = k - t.
        for (int qa = 0; qa <= k - t; ++qa) {
          const int qb = k - t - qa;
          std::vector<int> counts(1u << (k - t), 0);
          for (int i = 0; i < n; ++i) {
            const double xa = points[i * kDimensions + a];
            const double xb = points[i * kDimensions + b];
            ASSERT_TRUE(xa >= 0.0 && xa < 1.0 && xb >= 0.0 && xb < 1.0);
            const int ia = static_cast<int>(std::floor(std::ldexp(xa, qa)));
            const int ib = static_cast<int>(std::floor(std::ldexp(xb, qb)));
            ++counts[(ia << qb) | ib];
          }
          for (int c : counts) {
            ASSERT_EQ(c, 1 << t) << "dims " << a + 1 << "," << b + 1 << " k " << k << " qa " << qa;
          }
        }
      }
    }
  }
}

}  // namespace
