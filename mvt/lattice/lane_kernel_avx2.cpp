// The conditioning kernel of packs of four four-lane vectors; this file
// alone is compiled for AVX2.
#include "mvt/lattice/lane_conditioning.h"
#include "mvt/lattice/lane_kernels.h"

namespace ormid::lattice {
namespace {

typedef double Vector __attribute__((vector_size(32)));
// 4 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 4>;

}  // namespace

void conditioning_block_avx2(IntegrandState& s, int rows, int count, const double* xt,
                              const double* r, double* values) {
  conditioning_lanes<Lanes>(s, rows, count, xt, r, values);
}

}  // namespace ormid::lattice
