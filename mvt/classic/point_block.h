// A block of points handed to the separation integrand at once by the
// crude and Korobov passes: up to kClassicBlockPairs points, each followed
// by its antithetic partner 1 - x. Coordinates are stored point-minor:
// coordinate j of point p at xt[j * kClassicBlockPoints + p].
#ifndef ORMID_MVT_CLASSIC_POINT_BLOCK_H
#define ORMID_MVT_CLASSIC_POINT_BLOCK_H

#include <type_traits>

namespace ormid::classic {

constexpr int kClassicBlockPairs = 8;
constexpr int kClassicBlockPoints = 2 * kClassicBlockPairs;

// An integrand with a member block(count, xt, values) takes its points a
// block at a time; any other is called point by point as f(dim, x).
template <class F, class = void>
struct EvaluatesPointBlocks : std::false_type {};
template <class F>
struct EvaluatesPointBlocks<F, std::void_t<decltype(&F::block)>> : std::true_type {};

}  // namespace ormid::classic

#endif
