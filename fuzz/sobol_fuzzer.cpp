// dllsobol with any sequence of counts: starts, requests of every width,
// not-a-number and counts beyond the 32-bit range. The point array holds
// exactly the coordinates the count asks for.
#include "fuzz/fuzz_input.h"
#include "ormid/sobol.h"

using namespace ormid_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  int calls = 0;
  while (!in.empty() && calls++ < 64) {
    double n = in.value();
    const int count = as_int(n);
    const size_t room = count > 0 ? static_cast<size_t>(count < 6 ? count : 6) : 0;
    HostArray x(room);
    x.fill_with(-7.0);
    const int rc = dllsobol(&n, x.get());
    require(rc == 0 || rc == 1, "dllsobol return value", rc);
    require(n == static_cast<double>(count), "count not written back truncated", n, count);
    if (rc == 0) {
      for (size_t i = 0; i < room; ++i)
        require(x[i] >= 0 && x[i] < 1, "coordinate outside [0, 1)", x[i], static_cast<double>(i));
    }
  }
  return 0;
}
