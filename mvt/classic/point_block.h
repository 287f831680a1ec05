// A block of points handed to the separation integrand at once by the
// crude and Korobov passes: up to kClassicBlockPairs points, each followed
// by its antithetic partner 1 - x. Coordinates are stored point-minor:
// coordinate j of point p at xt[j * kClassicBlockPoints + p].
#ifndef ORMID_MVT_CLASSIC_POINT_BLOCK_H
#define ORMID_MVT_CLASSIC_POINT_BLOCK_H

#include "common/evaluates_blocks.h"

namespace ormid::classic {

constexpr int kClassicBlockPairs = 8;
constexpr int kClassicBlockPoints = 2 * kClassicBlockPairs;

}  // namespace ormid::classic

#endif
