// Throughput of the classic t methods: integrand evaluations per second of
// the separation integrand, and method calls per second, for 3, 10 and 20
// variables.
#include <benchmark/benchmark.h>

#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"

namespace {

using namespace ormid::classic;

// n variables with correlations 0.5, limits [-2, 2] (every third one-sided)
// and 6 degrees of freedom.
struct Problem {
  explicit Problem(int n) : n(n) {
    for (int i = 0; i < n; ++i) {
      lower.push_back(-2);
      upper.push_back(2);
      // Indices 2, 5, 8 and so on are one-sided; they still get both limit values, which keeps the
      // arrays aligned by index.
      infi.push_back(i % 3 == 2 ? 1 : 2);
    }
    // Packed strict lower triangle: n = 10 gives 45 entries.
    corr.assign(n * (n - 1) / 2, 0.5);
  }
  int n;
  int nu = 6;
  std::vector<double> lower, upper, corr;
  std::vector<int> infi;
};

void BM_SeparationIntegrand(benchmark::State& state) {
  const Problem p(static_cast<int>(state.range(0)));
  ClassicLibraryState s;
  int infis;
  double d, e;
  // Setup happens once, outside the timed loop, and must come before any evaluation because
  // evaluate_integrand reads what it stores in s.integrand.
  setup_integrand(s.integrand, p.n, p.nu, p.corr.data(), p.lower.data(), p.upper.data(),
                  p.infi.data(), &infis, &d, &e);
  // With infis 0, n = 10 leaves 9 coordinates to draw.
  const int dim = p.n - infis - 1;
  double x[kMaxClassicDimension];
  for (auto _ : state) {
    // Drawn inside the timed loop, so the reported rate includes the cost of dim uniforms per
    // evaluation.
    for (int k = 0; k < dim; ++k) x[k] = ormid::next_uniform(s.uniform);
    benchmark::DoNotOptimize(evaluate_integrand(s.integrand, s.density, dim, x));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeparationIntegrand)->Arg(3)->Arg(10)->Arg(20);

void BM_CrudeMonteCarlo(benchmark::State& state) {
  const Problem p(static_cast<int>(state.range(0)));
  // Lives outside the loop, so its construction is not timed and each call starts from the state
  // the previous one left.
  ClassicLibraryState s;
  double errest, value;
  int status;
  for (auto _ : state) {
    // The relative tolerance is 0, so the absolute 1e-3 and the budget of 20000 govern the call.
    crude_monte_carlo(s, p.n, p.nu, p.lower.data(), p.upper.data(), p.infi.data(), p.corr.data(),
                      20000, 1e-3, 0, &errest, &value, &status);
    benchmark::DoNotOptimize(value);
  }
  // An item here is one whole method call, not one integrand evaluation.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrudeMonteCarlo)->Arg(3)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_KorobovLattice(benchmark::State& state) {
  const Problem p(static_cast<int>(state.range(0)));
  ClassicLibraryState s;
  KorobovProgress progress;
  double errest, value;
  int status;
  for (auto _ : state) {
    // The absolute tolerance is ten times tighter than in the crude benchmark, so the two times do
    // not compare at equal accuracy.
    korobov_method(s, progress, p.n, p.nu, p.lower.data(), p.upper.data(), p.infi.data(),
                   p.corr.data(), 20000, 1e-4, 0, &errest, &value, &status);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KorobovLattice)->Arg(3)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
