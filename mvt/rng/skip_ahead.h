// Skip-ahead of the combined multiple recursive generator (combined_mrg.h):
// each component is a linear recurrence of order 3, so n steps are the
// product of the state vector (oldest to newest) with the n-th power of the
// 3x3 companion matrix modulo the component's modulus. Powers are formed by
// repeated squaring in 64-bit arithmetic (entries stay below 2^31, so every
// product fits), which makes a jump of any 128-bit length cost a few hundred
// 3x3 products.
#ifndef ORMID_MVT_RNG_SKIP_AHEAD_H
#define ORMID_MVT_RNG_SKIP_AHEAD_H

#include <stdint.h>

#include "mvt/rng/combined_mrg.h"

namespace ormid {

// A linear map of the two component states: n steps of the generator.
struct CombinedMrgJump {
  uint64_t a1[3][3];  // component 1, modulo 2^31 - 1
  uint64_t a2[3][3];  // component 2, modulo 2145483479
};

namespace skip_detail {

constexpr uint64_t kModulus1 = 2147483647;
constexpr uint64_t kModulus2 = 2145483479;

inline void multiply(const uint64_t a[3][3], const uint64_t b[3][3], uint64_t m,
                     uint64_t out[3][3]) {
  uint64_t c[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      uint64_t s = 0;
      for (int k = 0; k < 3; ++k) s = (s + (a[i][k] * b[k][j]) % m) % m;
      c[i][j] = s;
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = c[i][j];
}

inline void apply(const uint64_t a[3][3], uint64_t m, int32_t& x0, int32_t& x1, int32_t& x2) {
  const uint64_t v[3] = {static_cast<uint64_t>(x0), static_cast<uint64_t>(x1),
                         static_cast<uint64_t>(x2)};
  uint64_t w[3];
  for (int i = 0; i < 3; ++i) {
    uint64_t s = 0;
    for (int k = 0; k < 3; ++k) s = (s + (a[i][k] * v[k]) % m) % m;
    w[i] = s;
  }
  x0 = static_cast<int32_t>(w[0]);
  x1 = static_cast<int32_t>(w[1]);
  x2 = static_cast<int32_t>(w[2]);
}

}  // namespace skip_detail

// One step: x(n) = 63308 x(n-2) - 183326 x(n-3) and
// y(n) = 86098 y(n-1) - 539608 y(n-3), as next_uniform computes them.
inline CombinedMrgJump one_step_jump() {
  using skip_detail::kModulus1;
  using skip_detail::kModulus2;
  return CombinedMrgJump{{{0, 1, 0}, {0, 0, 1}, {kModulus1 - 183326, 63308, 0}},
                         {{0, 1, 0}, {0, 0, 1}, {kModulus2 - 539608, 0, 86098}}};
}

inline CombinedMrgJump identity_jump() {
  return CombinedMrgJump{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// The jump `first` followed by the jump `second`.
inline CombinedMrgJump compose(const CombinedMrgJump& first, const CombinedMrgJump& second) {
  CombinedMrgJump c;
  skip_detail::multiply(second.a1, first.a1, skip_detail::kModulus1, c.a1);
  skip_detail::multiply(second.a2, first.a2, skip_detail::kModulus2, c.a2);
  return c;
}

// 2^k steps.
inline CombinedMrgJump power_of_two_jump(int k) {
  CombinedMrgJump j = one_step_jump();
  for (int i = 0; i < k; ++i) j = compose(j, j);
  return j;
}

// `count` times the jump `step`.
inline CombinedMrgJump repeat_jump(const CombinedMrgJump& step, uint64_t count) {
  CombinedMrgJump result = identity_jump();
  CombinedMrgJump square = step;
  while (count != 0) {
    if (count & 1u) result = compose(result, square);
    count >>= 1;
    if (count != 0) square = compose(square, square);
  }
  return result;
}

// Advances s by the jump.
inline void advance(CombinedMrgState& s, const CombinedMrgJump& j) {
  skip_detail::apply(j.a1, skip_detail::kModulus1, s.x10, s.x11, s.x12);
  skip_detail::apply(j.a2, skip_detail::kModulus2, s.x20, s.x21, s.x22);
}

}  // namespace ormid

#endif
