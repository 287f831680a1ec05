// The conditioning kernel in the baseline instruction set: packs of four
// two-lane vectors (SSE2 on x86-64; elsewhere whatever the target lowers
// GCC vectors to).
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
