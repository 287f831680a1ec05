// The conditioning kernel of two lanes, in the baseline instruction set (SSE2
// on x86-64; plain scalar code where the target has no vectors).
#include "mvt/lattice/lane_conditioning.h"
#include "mvt/lattice/lane_kernels.h"

namespace ormid::lattice {
namespace {

typedef double Vector __attribute__((vector_size(16)));
// 4 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 4>;

}  // namespace

void conditioning_block_baseline(IntegrandState& s, int rows, int count, const double* xt,
                                  const double* r, double* values) {
  conditioning_lanes<Lanes>(s, rows, count, xt, r, values);
}

}  // namespace ormid::lattice
