// The conditioning kernel of packs of two eight-lane vectors; this file
// alone is compiled for AVX-512.
#include "mvt/lattice/lane_conditioning.h"
#include "mvt/lattice/lane_kernels.h"

namespace ormid::lattice {
namespace {

typedef double Vector __attribute__((vector_size(64)));
// 2 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 2>;

}  // namespace

void conditioning_block_avx512(IntegrandState& s, int rows, int count, const double* xt,
                                const double* r, double* values) {
  conditioning_lanes<Lanes>(s, rows, count, xt, r, values);
}

}  // namespace ormid::lattice
