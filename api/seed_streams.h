// The streams of a seed: stream k of seed s starts each generator at its
// load-time state advanced by s * 2^112 + k * 2^48 steps.
#ifndef ORMID_API_SEED_STREAMS_H
#define ORMID_API_SEED_STREAMS_H

#include <stdint.h>

#include "mvt/rng/combined_mrg.h"
#include "mvt/rng/skip_ahead.h"

namespace ormid::api {

constexpr int kSeedStrideLog2 = 112;
constexpr int kStreamStrideLog2 = 48;
constexpr int kStreamBits = 63;  // stream indices below 2^63

struct SeedStreams {
  CombinedMrgState lattice;  // stream 0 of the seed, lattice generator
  CombinedMrgState classic;  // stream 0 of the seed, classic generator
  CombinedMrgJump stream_jump[kStreamBits];  // 2^(48 + b) steps
};

void set_seed(SeedStreams& s, uint64_t seed);

// `base` (a stream-0 state) advanced to stream k.
CombinedMrgState stream_state(const SeedStreams& s, const CombinedMrgState& base, uint64_t k);

}  // namespace ormid::api

#endif
