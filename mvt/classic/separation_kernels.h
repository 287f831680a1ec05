// Kernels of the separation integrand over a block of points: the scalar
// one (point after point) and vector ones, each lane of which performs the
// scalar operations in the scalar order, so every kernel gives the scalar
// kernel's values to the bit. The wider kernels are compiled for their
// instruction set alone and offered only where the processor runs it.
#ifndef ORMID_MVT_CLASSIC_SEPARATION_KERNELS_H
#define ORMID_MVT_CLASSIC_SEPARATION_KERNELS_H

#include "mvt/classic/point_block.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/t_functions.h"
#include "mvt/classic/t_lane_row.h"

namespace ormid::classic {

// The t constants of the integrand's rows: rows[k] for nu + k degrees of
// freedom, k = 0..dim.
struct SeparationRows {
  TLaneRow rows[kMaxClassicDimension + 1];
};

// Requires 1 <= nu and 0 <= dim <= kMaxClassicDimension - 1.
void fill_separation_rows(SeparationRows& r, int nu, int dim);

// values[p] = evaluate_integrand(s, cache, dim, x_p) for the points p <
// count <= kClassicBlockPoints of the block; s.y and the cache are left as
// evaluating the points one after the other leaves them. Requires
// 1 <= dim <= kMaxClassicDimension - 1 and rows filled for s.nu and dim.
using SeparationBlock = void (*)(SeparationIntegrand& s, TDensityCache& cache,
                                 const SeparationRows& rows, int dim, int count, const double* xt,
                                 double* values);

struct SeparationKernel {
  const char* name;
  int lanes;  // points evaluated together
  SeparationBlock block;
};

void separation_block_scalar(SeparationIntegrand& s, TDensityCache& cache,
                             const SeparationRows& rows, int dim, int count, const double* xt,
                             double* values);
// In the baseline instruction set (SSE2 on x86-64; any target GCC vectors
// are lowered for elsewhere).
void separation_block_baseline(SeparationIntegrand& s, TDensityCache& cache,
                               const SeparationRows& rows, int dim, int count, const double* xt,
                               double* values);
#if defined(__x86_64__)
// There is no AVX-512 kernel: measured against the AVX2 one with the same
// sixteen lanes it was slower (most of a lane's time goes to its libm
// calls, which wider vectors do not shorten).
void separation_block_avx2(SeparationIntegrand& s, TDensityCache& cache, const SeparationRows& rows,
                           int dim, int count, const double* xt, double* values);
#endif

// The kernels this processor runs, the scalar one first; *count entries.
const SeparationKernel* available_separation_kernels(int* count);

// The kernel the classic passes use: the fastest this processor runs, a
// pure function of the processor's features.
const SeparationKernel& preferred_separation_kernel();

// The separation integrand of the latest setup as a block integrand for the
// crude and Korobov passes.
struct SeparationBlockIntegrand {
  SeparationIntegrand& state;
  TDensityCache& cache;
  int dim;
  SeparationBlock kernel;
  SeparationRows rows;

  SeparationBlockIntegrand(SeparationIntegrand& state, TDensityCache& cache, int dim,
                           const SeparationKernel& k)
      : state(state), cache(cache), dim(dim), kernel(k.block) {
    fill_separation_rows(rows, state.nu, dim);
  }
  void block(int count, const double* xt, double* values) const {
    kernel(state, cache, rows, dim, count, xt, values);
  }
};

}  // namespace ormid::classic

#endif
