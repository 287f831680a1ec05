// Whether an integrand takes its points a block at a time: one with a
// member block(count, xt, values) is handed blocks of points (each group's
// point_block.h says their layout); any other is called point by point.
// The drivers of the lattice integrator and of the crude and Korobov
// methods choose their loop by it at compile time.
#ifndef ORMID_COMMON_EVALUATES_BLOCKS_H
#define ORMID_COMMON_EVALUATES_BLOCKS_H

#include <type_traits>

namespace ormid {

template <class F, class = void>
struct EvaluatesPointBlocks : std::false_type {};
template <class F>
struct EvaluatesPointBlocks<F, std::void_t<decltype(&F::block)>> : std::true_type {};

}  // namespace ormid

#endif
