// The unchecked rule engine: dllGaussMaster and GaussMaster take any
// parameters, including -1 and below, not-a-number, infinities and any
// confluence flag, and must always return.
#include "fuzz/fuzz_input.h"
#include "ormid/quad.h"

using namespace ormid_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool by_address = in.byte() & 1;
  double nd = in.value();
  int n = as_int(nd);
  if (n > 300) n = 300 - n % 50;  // larger rules only take longer
  nd = n;
  double alf = in.value();
  double bet = in.value();
  double confl = in.value();
  const size_t room = n > 0 ? static_cast<size_t>(n) : 0;
  HostArray x(room), w(room);
  if (by_address) {
    require(dllGaussMaster(&nd, &alf, &bet, &confl, x.get(), w.get()) == 0,
            "dllGaussMaster returned nonzero");
  } else {
    GaussMaster(n, alf, bet, as_int(confl), x.get(), w.get());
  }
  return 0;
}
