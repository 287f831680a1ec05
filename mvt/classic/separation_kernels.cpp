/*
 * Selects a block kernel by processor feature from a constant table whose order matters: scalar
 * first, the runnable entries as a prefix, the preferred one last among them.
 */
#include "mvt/classic/separation_kernels.h"

#include <stdint.h>

namespace ormid::classic {

void fill_separation_rows(SeparationRows& r, int nu, int dim) {
  // k = dim is included because step i of the integrand takes its quantile from row i - 1 and its
  // limits from row i.
  for (int k = 0; k <= dim; ++k) {
    // nu + k saturates at the 32-bit limit, as in the integrand.
    const int64_t v = static_cast<int64_t>(nu) + k;
    r.rows[k] = t_lane_row(v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
  }
}

void separation_block_scalar(SeparationIntegrand& s, TDensityCache& cache, const SeparationRows&,
                             int dim, int count, const double* xt, double* values) {
  double x[kMaxClassicDimension];
  for (int p = 0; p < count; ++p) {
    // The stride stays the full block size even when count is smaller.
    for (int j = 0; j < dim; ++j) x[j] = xt[j * kClassicBlockPoints + p];
    values[p] = evaluate_integrand(s, cache, dim, x);
  }
}

namespace {

// Constant data: the table holds no state.
constexpr SeparationKernel kKernels[] = {
    {"scalar", 1, separation_block_scalar},
    {"baseline", 8, separation_block_baseline},
#if defined(__x86_64__)
    {"avx2", 16, separation_block_avx2},
#endif
};

int runnable_kernel_count() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return 3;
#endif
  return 2;
}

}  // namespace

const SeparationKernel* available_separation_kernels(int* count) {
  *count = runnable_kernel_count();
  // Entries past *count may exist but must not be called, since this processor lacks their
  // instructions.
  return kKernels;
}

const SeparationKernel& preferred_separation_kernel() {
  return kKernels[runnable_kernel_count() - 1];
}

}  // namespace ormid::classic
