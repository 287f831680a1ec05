// libormid: the cost of the honest error rule against the libraries' own
// rule at the same tolerance (the defaults: abseps 1e-4, releps 0), on one-
// and two-variable rectangles (closed forms) of the normal and of t with 5
// degrees of freedom, ordinary limits and limits in the tails. Each row of
// the batch is one rectangle; the ratio honest / library is printed at the
// end of the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ormid/ormid.h"

namespace {

constexpr int kRows = 400;

struct Rows {
  int n;
  std::vector<double> lower, upper;
  Rows(int dim, bool tails) : n(dim) {
    for (int r = 0; r < kRows; ++r)
      for (int i = 0; i < n; ++i) {
        const double a = tails ? 4.0 + 0.1 * ((r + 3 * i) % 40) : -2.0 + 0.05 * ((r + 7 * i) % 50);
        lower.push_back(a);
        upper.push_back(tails ? HUGE_VAL : a + 0.5 + 0.05 * ((r + i) % 30));
      }
  }
};

void Rule(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double df = state.range(1) == 0 ? 0.0 : 5.0;
  const bool tails = state.range(2) != 0;
  const int rule = static_cast<int>(state.range(3));
  const Rows rows(n, tails);
  const double rho = 0.5;
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.correlation = n == 2 ? &rho : nullptr;
  p.df = df;
  ormid_options o;
  ormid_options_init(&o);
  o.threads = 1;
  o.error_rule = rule;
  std::vector<double> value(kRows), error(kRows);
  std::vector<int> status(kRows);
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = kRows;
  b.lower = rows.lower.data();
  b.upper = rows.upper.data();
  b.value = value.data();
  b.error = error.data();
  b.status = status.data();
  ormid_context* c = ormid_context_create(1, nullptr);
  for (auto _ : state) {
    ormid_probability_batch(c, &p, &b, &o);
    benchmark::DoNotOptimize(value.data());
  }
  ormid_context_free(c);
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(Rule)
    ->ArgsProduct({{1, 2}, {0, 5}, {0, 1}, {ORMID_ERROR_RULE_LIBRARY, ORMID_ERROR_RULE_HONEST}})
    ->ArgNames({"n", "df", "tails", "rule"})
    ->Unit(benchmark::kMicrosecond);

// Prints honest / library per case from the run's own timings.
class Ratios : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const double t = run.GetAdjustedRealTime();
      const auto at = name.find("/rule:");
      if (at == std::string::npos) continue;
      const std::string key = name.substr(0, at);
      if (name.compare(at + 6, std::string::npos, std::to_string(ORMID_ERROR_RULE_LIBRARY)) == 0)
        library_[key] = t;
      else
        honest_[key] = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nhonest / library time at the same tolerance:\n");
    for (const auto& kv : honest_)
      if (library_.count(kv.first))
        std::printf("  %-40s %.2f\n", kv.first.c_str(), kv.second / library_[kv.first]);
  }

 private:
  std::map<std::string, double> library_, honest_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
