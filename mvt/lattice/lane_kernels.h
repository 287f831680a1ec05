// Kernels of the sequential conditioning integrand over a block of points:
// the scalar one (point after point) and vector ones, each lane of which
// performs the scalar operations in the scalar order, so every kernel gives
// the scalar kernel's values to the bit. The wider kernels are compiled for
// their instruction set alone and offered only where the processor runs it.
#ifndef ORMID_MVT_LATTICE_LANE_KERNELS_H
#define ORMID_MVT_LATTICE_LANE_KERNELS_H

#include "mvt/lattice/integrand.h"
#include "mvt/lattice/point_block.h"

namespace ormid::lattice {

// values[p] = sequential_conditioning over `rows` rows at point p of the
// block (p < count <= kBlockPoints) with radial scale r[p]; s.y is left as
// evaluating the points one after the other leaves it.
using ConditioningBlock = void (*)(IntegrandState& s, int rows, int count, const double* xt,
                                   const double* r, double* values);

struct LaneKernel {
  const char* name;
  int lanes;  // points evaluated together
  ConditioningBlock conditioning;
};

void conditioning_block_scalar(IntegrandState& s, int rows, int count, const double* xt,
                               const double* r, double* values);
// In the baseline instruction set (SSE2 on x86-64; any target GCC vectors
// are lowered for elsewhere).
void conditioning_block_baseline(IntegrandState& s, int rows, int count, const double* xt,
                                 const double* r, double* values);
#if defined(__x86_64__)
void conditioning_block_avx2(IntegrandState& s, int rows, int count, const double* xt,
                             const double* r, double* values);
void conditioning_block_avx512(IntegrandState& s, int rows, int count, const double* xt,
                               const double* r, double* values);
#endif

// The kernels this processor runs, the scalar one first; *count entries.
const LaneKernel* available_lane_kernels(int* count);

// The kernel the integrator uses: the fastest this processor runs. A pure
// function of the processor's features, which are read once when the
// program is loaded.
const LaneKernel& preferred_lane_kernel();

}  // namespace ormid::lattice

#endif
