// The separation kernel in packs of four four-lane vectors; this file
// alone is compiled for AVX2.
#include "mvt/classic/separation_kernels.h"
#include "mvt/classic/separation_lanes.h"

namespace ormid::classic {
namespace {

typedef double Vector __attribute__((vector_size(32)));
// 4 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 4>;

}  // namespace

void separation_block_avx2(SeparationIntegrand& s, TDensityCache& cache,
                            const SeparationRows& rows, int dim, int count, const double* xt,
                            double* values) {
  separation_lanes<Lanes>(s, cache, rows, dim, count, xt, values);
}

}  // namespace ormid::classic
