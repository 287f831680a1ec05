// Throughput of the subregion method: basic rule applications per second
// (cheap integrand, so the rule's own bookkeeping shows) and whole sadmvt_
// problems per second on a fixed battery.
#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "mvt/classic/library_state.h"
#include "mvt/subregion/basic_rule.h"
#include "mvt/subregion/subregion_driver.h"

namespace {

using namespace ormid::subregion;

// Computes 1/(1+|x|^2), which is 1 at the origin and stays positive. The unnamed context pointer
// is unused, so the benchmark can pass nullptr for it.
double smooth(void*, int dim, const double* x) {
  double s = 0;
  for (int i = 0; i < dim; ++i) s += x[i] * x[i];
  return 1 / (1 + s);
}

void BM_RuleApplication(benchmark::State& state) {
  const int dim = static_cast<int>(state.range(0));
  const int lenrul = rule_generator_count(dim);
  // Each generator takes four weights and dim coordinates. Both tables are built once, outside the
  // timed loop.
  std::vector<double> weights(4 * lenrul), generators(lenrul * dim);
  build_rule(dim, weights.data(), lenrul, generators.data());
  // The region is the unit cube, so half must stay (upper - lower) / 2 = 0.5 if the limits change.
  std::vector<double> lower(dim, 0.0), upper(dim, 1.0), half(dim, 0.5), centre(dim), point(dim);
  const Integrand f{&smooth, nullptr};
  for (auto _ : state) {
    double error, value;
    apply_rule(dim, lower.data(), upper.data(), half.data(), f, weights.data(), lenrul,
               generators.data(), centre.data(), point.data(), &error, &value);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(error);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["points"] = rule_point_count(dim);
}
BENCHMARK(BM_RuleApplication)->Arg(2)->Arg(8)->Arg(12)->Arg(19);

struct Problem {
  int n, nu, maxevl;
  double epsabs;
  std::vector<double> lower, upper;
  std::vector<int> infi;
  std::vector<double> corr;
};

// The gap between the limits is 2.5 - 0.05i, so lower stays below upper up to i = 49; at i = 19
// they are 0.4 and 1.95.
Problem make(int n, int nu, int maxevl, double epsabs, double rho) {
  // Initialized by position, so this list must follow the member order of Problem.
  Problem p{n, nu, maxevl, epsabs, {}, {}, {}, std::vector<double>(n * (n - 1) / 2, rho)};
  for (int i = 0; i < n; ++i) {
    p.lower.push_back(-1.5 + 0.1 * i);
    p.upper.push_back(1.0 + 0.05 * i);
    p.infi.push_back(i % 3 == 1 ? 0 : 2);
  }
  return p;
}

// Shared by all calls and not reset between problems or iterations, so whatever one call leaves
// here is what the next receives.
ormid::classic::ClassicLibraryState g_classic{};
SubregionState g_subregion{};

void BM_SadmvtBattery(benchmark::State& state) {
  const std::vector<Problem> battery = {
      make(2, 3, 10000, 1e-6, 0.5), make(3, 5, 10000, 1e-5, 0.3), make(5, 4, 20000, 1e-4, 0.2),
      make(8, 10, 20000, 1e-4, 0.4), make(12, 6, 30000, 1e-3, 0.1), make(20, 8, 30000, 1e-3, 0.3)};
  for (auto _ : state) {
    for (const Problem& p : battery) {
      double errest, value;
      int status;
      subregion_probability(g_subregion, g_classic, p.n, p.nu, p.lower.data(), p.upper.data(),
                            p.infi.data(), p.corr.data(), p.maxevl, p.epsabs, 0, &errest, &value,
                            &status);
      benchmark::DoNotOptimize(value);
    }
  }
  // One iteration runs all six problems: the reported time is per battery, the item rate per
  // problem.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(battery.size()));
}
BENCHMARK(BM_SadmvtBattery)->Unit(benchmark::kMillisecond);

}  // namespace
