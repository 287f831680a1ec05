// The separation kernel in packs of two eight-lane vectors; this file
// alone is compiled for AVX-512.
#include "mvt/classic/separation_kernels.h"
#include "mvt/classic/separation_lanes.h"

namespace ormid::classic {
namespace {

typedef double Vector __attribute__((vector_size(64)));
// 2 vectors side by side: independent chains hide the latency of each.
using Lanes = Pack<Vector, 2>;

}  // namespace

void separation_block_avx512(SeparationIntegrand& s, TDensityCache& cache,
                            const SeparationRows& rows, int dim, int count, const double* xt,
                            double* values) {
  separation_lanes<Lanes>(s, cache, rows, dim, count, xt, values);
}

}  // namespace ormid::classic
