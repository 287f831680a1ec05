// A block of lattice points handed to an integrand at once: up to
// kBlockPairs points, each followed by its antithetic partner 1 - x.
// Coordinates are stored point-minor: coordinate j of point p at
// xt[j * kBlockPoints + p].
#ifndef ORMID_MVT_LATTICE_POINT_BLOCK_H
#define ORMID_MVT_LATTICE_POINT_BLOCK_H

#include "common/evaluates_blocks.h"

namespace ormid::lattice {

constexpr int kBlockPairs = 8;
constexpr int kBlockPoints = 2 * kBlockPairs;

}  // namespace ormid::lattice

#endif
