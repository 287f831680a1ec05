// Integrand values per second of the spherical-radial method: each value is
// m - 1 random reflections of the factor and 2m(m - 1) radial probabilities.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/spherical_integrand.h"

namespace {

void BM_SphericalIntegrand(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int nu = 5;
  // Correlations 0.3, mixed codes and limits, so every branch of the line
  // probability is taken.
  std::vector<double> corr(n * (n - 1) / 2, 0.3), lower(n), upper(n);
  std::vector<int> infi(n);
  for (int i = 0; i < n; ++i) {
    infi[i] = i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 1;
    lower[i] = -1.5 - 0.1 * i;
    upper[i] = 2.0 + 0.1 * i;
  }
  auto integrand = std::make_unique<ormid::spherical::SphericalIntegrand>();
  ormid::spherical::RadialCache radial;
  ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
  const auto setup = ormid::spherical::setup_integrand(*integrand, n, nu, corr.data(), lower.data(),
                                                       upper.data(), infi.data());
  const int m = n - setup.infis;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ormid::spherical::evaluate_integrand(*integrand, uniform, radial, m));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["directions/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * setup.ns, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SphericalIntegrand)->Arg(3)->Arg(10)->Arg(30)->Arg(50);

}  // namespace
