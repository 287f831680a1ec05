// dllsobol: successive Sobol points for the host, one generator per process.
#include <stdint.h>

#include "common/export.h"
#include "common/library_lock.h"
#include "common/host_value.h"
#include "ormid/sobol.h"
#include "sobol/sobol_generator.h"

namespace {

// The process's one generator; constant-initialized, so it is in its
// load-time state before any code runs.
ormid::sobol::State g_generator = ormid::sobol::kLoadState;

}  // namespace

extern "C" ORMID_EXPORT int dllsobol(double* n, double* x) {
  // The count follows the family's host rule (truncation toward zero, NaN to
  // 0, saturation at the 32-bit limits) and the host sees the value used.
  const ormid::LibraryLock lock;
  const int32_t count = ormid::host_int(*n);
  *n = static_cast<double>(count);
  if (count < 0) return ormid::sobol::start(g_generator);
  return ormid::sobol::next_point(g_generator, count, x);
}
