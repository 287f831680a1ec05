// Time per rule of the Jacobi, Laguerre and Hermite rules. Target: under
// 50 ms at n = 1000, growing no faster than n^2.
#include <benchmark/benchmark.h>

#include <vector>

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

BENCHMARK(BM_Jacobi)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Laguerre)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Hermite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
