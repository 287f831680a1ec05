// What a context's in-use check and the cancel flag inside rows cost,
// measured as ratios in one run:
//   - the in-use check (one compare-exchange at entry, one store at exit)
//     against the cheapest context call, a one-variable closed form through
//     ormid_probability, and against the same call on a busy context (the
//     refusal: the check and nothing else);
//   - a lattice row with the cancel flag asked between blocks of points
//     against the same row without it (a batch on one thread with a
//     callback that never cancels, which also reads the clock, against the
//     plain batch).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/context.h"
#include "ormid/ormid.h"

namespace {

std::map<std::string, double> g_ns;  // nanoseconds per iteration, by name
std::set<std::string> g_median;      // names whose figure is a median

ormid_problem one_variable(const double* upper) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = 1;
  p.upper = upper;
  return p;
}

void BM_CheapestContextCall(benchmark::State& state) {
  ormid_context* c = ormid_context_create(1, nullptr);
  const double upper = 0.5;
  const ormid_problem p = one_variable(&upper);
  ormid_result r;
  ormid_result_init(&r);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ormid_probability(c, &p, nullptr, &r));
    benchmark::DoNotOptimize(r.value);
  }
  ormid_context_free(c);
}
BENCHMARK(BM_CheapestContextCall);

void BM_RefusedOnABusyContext(benchmark::State& state) {
  ormid_context* c = ormid_context_create(1, nullptr);
  const double upper = 0.5;
  const ormid_problem p = one_variable(&upper);
  ormid_result r;
  ormid_result_init(&r);
  c->busy = 1;  // as if another call ran
  for (auto _ : state) benchmark::DoNotOptimize(ormid_probability(c, &p, nullptr, &r));
  c->busy = 0;
  ormid_context_free(c);
}
BENCHMARK(BM_RefusedOnABusyContext);

void BM_InUseCheckAlone(benchmark::State& state) {
  ormid_context* c = ormid_context_create(1, nullptr);
  for (auto _ : state) {
    const ormid::api::ContextUse use(c);
    benchmark::DoNotOptimize(use.taken());
  }
  ormid_context_free(c);
}
BENCHMARK(BM_InUseCheckAlone);

int never(void*, int64_t, int64_t) { return 0; }

// One lattice row, n = 5, 100000 evaluations, no tolerance, on one thread.
void lattice_row(benchmark::State& state, bool with_callback) {
  ormid_context* c = ormid_context_create(1, nullptr);
  const int n = 5;
  std::vector<double> lower(n, -1.0), upper(n, 1.0), corr(n * (n - 1) / 2, 0.5);
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.correlation = corr.data();
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = 100000;
  o.abseps = 0;
  o.threads = 1;
  if (with_callback) o.progress = never;
  double value, error;
  int status;
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = 1;
  b.lower = lower.data();
  b.upper = upper.data();
  b.value = &value;
  b.error = &error;
  b.status = &status;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ormid_probability_batch(c, &p, &b, &o));
    benchmark::DoNotOptimize(value);
  }
  ormid_context_free(c);
}

void BM_LatticeRowPlain(benchmark::State& state) { lattice_row(state, false); }
void BM_LatticeRowAskingTheCancelFlag(benchmark::State& state) { lattice_row(state, true); }
BENCHMARK(BM_LatticeRowPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatticeRowAskingTheCancelFlag)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the medians stand for the runs.
    for (const Run& run : runs) {
      const double ns =
          run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        g_ns[name] = ns;
        g_median.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !g_median.count(name)) {
        g_ns[name] = ns;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double call = g_ns["BM_CheapestContextCall"];
    const double refused = g_ns["BM_RefusedOnABusyContext"];
    const double check = g_ns["BM_InUseCheckAlone"];
    const double plain = g_ns["BM_LatticeRowPlain"];
    const double asked = g_ns["BM_LatticeRowAskingTheCancelFlag"];
    std::printf("\nin-use check: %.1f ns, %.2f%% of the cheapest context call (%.0f ns), "
                "%.5f%% of the lattice row; a refused call takes %.1f ns\n",
                check, 100 * check / call, call, 100 * check / plain, refused);
    std::printf("lattice row asking the cancel flag (and the clock for the callback): "
                "%.4f of the plain row's time\n",
                asked / plain);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
