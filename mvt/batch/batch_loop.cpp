#include "mvt/batch/batch_loop.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "common/host_value.h"

namespace ormid::batch {
namespace {

// The three row buffers of one batch call, taken from the heap for the
// call's duration. A dimension below 1 still gets one element each, so the
// routine always receives valid (unread) addresses.
class RowBuffers {
 public:
  explicit RowBuffers(size_t width) {
    const size_t cells = width > 0 ? width : 1;
    lower = static_cast<double*>(malloc(cells * sizeof(double)));
    upper = static_cast<double*>(malloc(cells * sizeof(double)));
    codes = static_cast<int*>(malloc(cells * sizeof(int)));
  }
  ~RowBuffers() {
    free(lower);
    free(upper);
    free(codes);
  }
  RowBuffers(const RowBuffers&) = delete;
  RowBuffers& operator=(const RowBuffers&) = delete;

  bool ok() const { return lower != nullptr && upper != nullptr && codes != nullptr; }

  double* lower;
  double* upper;
  int* codes;
};

// No routine solves more variables than this; it rejects a larger dimension
// by its own check without reading the limits or codes. Such rows are
// therefore neither allocated nor copied, so a huge host count never makes
// the loop read beyond the host's arrays or take gigabytes from the heap.
constexpr int32_t kLargestDimension = 100;

// Copies each row into the buffers, lets `solve` compute it and stores the
// row's outputs. Offsets are computed in size_t, so no count overflows.
template <class SolveRow>
int run_rows(const double* nrow, const double* n, const double* lower, const double* upper,
             const double* infi, double* errest, double* value, double* status, SolveRow solve) {
  const int32_t rows = host_int(*nrow);
  const int32_t dim = host_int(*n);
  const size_t width = dim > 0 ? static_cast<size_t>(dim) : 0;
  const size_t copied = dim <= kLargestDimension ? width : 0;
  RowBuffers buffers(copied);
  if (!buffers.ok()) return 1;
  for (int32_t i = 0; i < rows; ++i) {
    const size_t row = static_cast<size_t>(i) * width;
    for (size_t j = 0; j < copied; ++j) {
      buffers.lower[j] = lower[row + j];
      buffers.upper[j] = upper[row + j];
      buffers.codes[j] = host_int(infi[row + j]);
    }
    double row_error = 0.0;
    double row_value = 0.0;
    int row_status = 0;
    solve(buffers, &row_error, &row_value, &row_status);
    errest[i] = row_error;
    value[i] = row_value;
    status[i] = static_cast<double>(row_status);
  }
  return 0;
}

}  // namespace

int run_classic(ClassicRoutine routine, const double* nrow, const double* n, const double* nu,
                const double* lower, const double* upper, const double* infi, double* corr,
                const double* maxevl, double* epsabs, double* epsrel, double* errest,
                double* value, double* status) {
  int dim = host_int(*n);
  int dof = host_int(*nu);
  int budget = host_int(*maxevl);
  return run_rows(nrow, n, lower, upper, infi, errest, value, status,
                  [&](RowBuffers& row, double* e, double* v, int* s) {
                    routine(&dim, &dof, row.lower, row.upper, row.codes, corr, &budget, epsabs,
                            epsrel, e, v, s);
                  });
}

int run_lattice(LatticeRoutine routine, const double* nrow, const double* n, const double* nu,
                const double* lower, const double* upper, const double* infi, double* corr,
                double* dl, const double* maxevl, double* epsabs, double* epsrel, double* errest,
                double* value, double* status) {
  int dim = host_int(*n);
  int dof = host_int(*nu);
  int budget = host_int(*maxevl);
  return run_rows(nrow, n, lower, upper, infi, errest, value, status,
                  [&](RowBuffers& row, double* e, double* v, int* s) {
                    routine(&dim, &dof, row.lower, row.upper, row.codes, corr, dl, &budget,
                            epsabs, epsrel, e, v, s);
                  });
}

}  // namespace ormid::batch
