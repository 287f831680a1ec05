// Throughput of the univariate and bivariate distribution functions.
#include <benchmark/benchmark.h>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"

namespace {

// Arguments spread over the range so that every branch is taken.
double point(int i, double lo, double hi) { return lo + (hi - lo) * ((i * 7919) % 1000) / 1000.0; }

void BM_NormalCdf(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ormid::normal_cdf(point(i++, -9, 9)));
}
BENCHMARK(BM_NormalCdf);

void BM_NormalQuantile(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ormid::normal_quantile(point(i++, 1e-6, 1 - 1e-6)));
}
BENCHMARK(BM_NormalQuantile);

// Argument: correlation in thousandths (selects the 6-, 12- or 20-point
// rule and the moderate or high-correlation branch).
void BM_BvnUpperOrthant(benchmark::State& state) {
  const double r = state.range(0) / 1000.0;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ormid::bvn_upper_orthant(point(i, -3, 3), point(i + 1, -3, 3), r));
    ++i;
  }
}
BENCHMARK(BM_BvnUpperOrthant)->Arg(200)->Arg(600)->Arg(900)->Arg(990);

// Argument: degrees of freedom (the series has about nu/2 terms).
void BM_BvtLowerOrthant(benchmark::State& state) {
  const int nu = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ormid::bvt_lower_orthant(nu, point(i, -3, 3), point(i + 1, -3, 3), 0.4));
    ++i;
  }
}
BENCHMARK(BM_BvtLowerOrthant)->Arg(1)->Arg(4)->Arg(15)->Arg(100);

}  // namespace
