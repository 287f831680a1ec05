// Combined multiple recursive uniform generator: two order-3 recurrences
// with moduli 2^31 - 1 and 2145483479, combined by subtraction. Products are
// formed by Schrage's decomposition, so all integer arithmetic fits in 32
// bits. The lattice integrator and the classic methods each own one state.
#ifndef ORMID_MVT_RNG_COMBINED_MRG_H
#define ORMID_MVT_RNG_COMBINED_MRG_H

#include <stdint.h>

namespace ormid {

struct CombinedMrgState {
  int32_t x10, x11, x12;  // component 1, oldest to newest
  int32_t x20, x21, x22;  // component 2, oldest to newest
};

// Load-time state of the lattice integrator's generator.
constexpr CombinedMrgState kLatticeUniformStart = {15485857, 17329489, 36312197,
                                                   55911127, 75906931, 96210113};
// Load-time state of the classic methods' generator.
constexpr CombinedMrgState kClassicUniformStart = {11111111, 22222222, 33333333,
                                                   44444444, 55555555, 88888888};

// Advances the state by one step and returns a number in
// [2^-31, (2^31 - 1) 2^-31], never 0 and never 1.
inline double next_uniform(CombinedMrgState& s) {
  constexpr int32_t m1 = 2147483647;
  constexpr int32_t m2 = 2145483479;
  // Component 1: 63308 * x(n-2) - 183326 * x(n-3) mod m1.
  int32_t h = s.x10 / 11714;
  int32_t p13 = 183326 * (s.x10 - h * 11714) - h * 2883;
  h = s.x11 / 33921;
  int32_t p12 = 63308 * (s.x11 - h * 33921) - h * 12979;
  if (p13 < 0) p13 += m1;
  if (p12 < 0) p12 += m1;
  s.x10 = s.x11;
  s.x11 = s.x12;
  s.x12 = p12 - p13;
  if (s.x12 < 0) s.x12 += m1;
  // Component 2: 86098 * y(n-1) - 539608 * y(n-3) mod m2.
  h = s.x20 / 3976;
  int32_t p23 = 539608 * (s.x20 - h * 3976) - h * 2071;
  h = s.x22 / 24919;
  int32_t p21 = 86098 * (s.x22 - h * 24919) - h * 7417;
  if (p23 < 0) p23 += m2;
  if (p21 < 0) p21 += m2;
  s.x20 = s.x21;
  s.x21 = s.x22;
  s.x22 = p21 - p23;
  if (s.x22 < 0) s.x22 += m2;
  // Combination; the scale is 2^-31, not 1/m1.
  int32_t z = s.x12 - s.x22;
  if (z <= 0) z += m1;
  return z * 4.656612873077393e-10;
}

}  // namespace ormid

#endif
