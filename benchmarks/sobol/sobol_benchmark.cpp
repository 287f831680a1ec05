// Points per second through dllsobol, for 1 and 6 coordinates per point.
#include <benchmark/benchmark.h>

#include "ormid/sobol.h"

namespace {

void BM_SobolPoints(benchmark::State& state) {
  const double coordinates = static_cast<double>(state.range(0));
  double x[6];
  double n = -1.0;
  dllsobol(&n, x);
  for (auto _ : state) {
    n = coordinates;
    if (dllsobol(&n, x) != 0) {  // 30 bits exhausted: start again
      n = -1.0;
      dllsobol(&n, x);
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SobolPoints)->Arg(1)->Arg(6);

}  // namespace
