// Cost of the honest stopping rule against the libraries' rule on the same
// problems and generator streams, one benchmark per method and rule: a
// fixed set of battery cases (both tolerances) solved once per iteration,
// each on its own stream. Compare the times of the pairs in one run; the
// battery tool (tools/honesty) gives the median of the per-case ratios.
#include <benchmark/benchmark.h>

#include "battery.h"

namespace {

using namespace ormid::honesty;

const std::vector<Case>& cases_of(Method m) {
  static std::vector<Case> cases[6];
  const int k = static_cast<int>(m);
  if (cases[k].empty()) cases[k] = random_cases(m, 24, 500 + k, m == Method::kLatticeNormal ? 30 : 8);
  return cases[k];
}

void BM_Rule(benchmark::State& state) {
  const Method m = static_cast<Method>(state.range(0));
  const Rule r = static_cast<Rule>(state.range(1));
  const std::vector<Case>& cases = cases_of(m);
  for (auto _ : state) {
    for (size_t k = 0; k < cases.size(); ++k) {
      const Outcome o = solve_case(m, r, cases[k], k);
      benchmark::DoNotOptimize(o.value);
    }
  }
  state.SetLabel(std::string(method_name(m)) + (r == Rule::kHonest ? ", honest" : ", library"));
}

BENCHMARK(BM_Rule)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
