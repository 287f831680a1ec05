/*
 * Finds where each stream begins by composing generator jumps; set_seed has to run first, because
 * stream_state applies the doubling table it builds.
 */
#include "api/seed_streams.h"

namespace ormid::api {

void set_seed(SeedStreams& s, uint64_t seed) {
  const CombinedMrgJump to_seed = repeat_jump(power_of_two_jump(kSeedStrideLog2), seed);
  s.lattice = kLatticeUniformStart;
  s.classic = kClassicUniformStart;
  advance(s.lattice, to_seed);
  advance(s.classic, to_seed);
  s.stream_jump[0] = power_of_two_jump(kStreamStrideLog2);
  for (int b = 1; b < kStreamBits; ++b)
    s.stream_jump[b] = compose(s.stream_jump[b - 1], s.stream_jump[b - 1]);
}

CombinedMrgState stream_state(const SeedStreams& s, const CombinedMrgState& base, uint64_t k) {
  CombinedMrgState state = base;
  // Jumps for the set bits of k add up: k = 5 applies entries 0 and 2, 2^48 + 2^50 steps.
  for (int b = 0; b < kStreamBits; ++b)
    if ((k >> b) & 1u) advance(state, s.stream_jump[b]);
  return state;
}

}  // namespace ormid::api
