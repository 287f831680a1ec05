// Time per rule of the Jacobi, Laguerre and Hermite rules. Target: under
// 50 ms at n = 1000, growing no faster than n^2. The comparison with
// scipy's roots_jacobi is benchmarks/quad/gauss_jacobi_vs_scipy.py.
#include <benchmark/benchmark.h>

#include <vector>

#include "quad/gauss_engine.h"
#include "quad/rules.h"

namespace {

void BM_Jacobi(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    ormid::quad::jacobi(n, -0.3, 1.5, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
  state.SetComplexityN(n);
}

void BM_Laguerre(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    ormid::quad::laguerre(n, 0.5, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
  state.SetComplexityN(n);
}

void BM_Hermite(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    ormid::quad::hermite(n, 0.0, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
  state.SetComplexityN(n);
}

// The engine of the Jacobi rule with each kernel of the recurrence that
// the processor has (argument 0: baseline, 1: AVX2), same results.
void BM_JacobiEngineKernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto kernel = static_cast<ormid::quad::LaneKernel>(state.range(1));
  if (!ormid::quad::kernel_available(kernel)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  std::vector<double> x(n), w(n);
  for (auto _ : state) {
    ormid::quad::gauss_master_with(kernel, n, -0.3, 1.5, 0, x.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
}

BENCHMARK(BM_JacobiEngineKernel)
    ->ArgsProduct({{100, 1000, 3000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jacobi)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Laguerre)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Hermite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
