// What the bit-exact tests of the vector kernels share: a double's bit
// pattern (so +0 and -0, and NaN payloads, count as different) and a fixed
// sequence of uniforms that needs no generator of the libraries.
#ifndef ORMID_TESTS_SUPPORT_BIT_PATTERNS_H
#define ORMID_TESTS_SUPPORT_BIT_PATTERNS_H

#include <cstdint>
#include <cstring>

inline uint64_t bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Uniforms in [0, 1) from a fixed linear congruential sequence.
struct Uniforms {
  uint64_t s;
  double next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (s >> 11) * (1.0 / 9007199254740992.0);
  }
};

#endif
