// The separation kernel in the baseline instruction set: packs of four
// two-lane vectors (SSE2 on x86-64; elsewhere whatever the target lowers
// GCC vectors to).
#include "mvt/classic/separation_kernels.h"
#include "mvt/classic/separation_lanes.h"

namespace ormid::classic {
namespace {

typedef double Vector __attribute__((vector_size(16)));
// 4 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 4>;

}  // namespace

void separation_block_baseline(SeparationIntegrand& s, TDensityCache& cache,
                            const SeparationRows& rows, int dim, int count, const double* xt,
                            double* values) {
  separation_lanes<Lanes>(s, cache, rows, dim, count, xt, values);
}

}  // namespace ormid::classic
