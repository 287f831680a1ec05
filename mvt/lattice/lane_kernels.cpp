#include "mvt/lattice/lane_kernels.h"

namespace ormid::lattice {

void conditioning_block_scalar(IntegrandState& s, int rows, int count, const double* xt,
                               const double* r, double* values) {
  double x[kMaxVariables];
  for (int p = 0; p < count; ++p) {
    // Rows up to rows - 1 draw a variable from x; the last one does not.
    for (int j = 0; j < rows - 1; ++j) x[j] = xt[j * kBlockPoints + p];
    double di;
    double ei;
    int ny;
    values[p] = sequential_conditioning(rows, x, r[p], s.dl, s.infi, s.a, s.b, s.cov, s.y, &di,
                                        &ei, &ny);
  }
}

namespace {

// Constant data: the table holds no state.
constexpr LaneKernel kKernels[] = {
    {"scalar", 1, conditioning_block_scalar},
    {"baseline", 8, conditioning_block_baseline},
#if defined(__x86_64__)
    {"avx2", 16, conditioning_block_avx2},
    {"avx512", 16, conditioning_block_avx512},
#endif
};

int runnable_kernel_count() {
#if defined(__x86_64__)
  // The processor's features are read by the runtime when the program is
  // loaded; the tests below only read them.
  if (__builtin_cpu_supports("avx512f")) return 4;
  if (__builtin_cpu_supports("avx2")) return 3;
#endif
  return 2;
}

}  // namespace

const LaneKernel* available_lane_kernels(int* count) {
  *count = runnable_kernel_count();
  return kKernels;
}

const LaneKernel& preferred_lane_kernel() { return kKernels[runnable_kernel_count() - 1]; }

}  // namespace ormid::lattice
