// libormid: batch throughput on 1, 2, 4, 8 and all threads for n = 5, 10,
// 20 (normal and t with 5 degrees of freedom, absolute tolerance 1e-4),
// reported at the end as the speed-up over one thread in the same run, with
// a check that every thread count gives the same results to the bit; and
// the cost of a context (creation time, memory of its states and of one
// batch worker).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ormid/ormid.h"

namespace {

int machine_cores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

struct BatchInput {
  int n;
  int64_t rows;
  std::vector<double> lower, upper, corr;
  BatchInput(int dim, int64_t count) : n(dim), rows(count) {
    for (int64_t r = 0; r < rows; ++r)
      for (int i = 0; i < n; ++i) {
        lower.push_back(-1.5 - 0.1 * ((r + i) % 7));
        upper.push_back(0.5 + 0.1 * ((3 * r + i) % 11));
      }
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(0.5);
  }
};

// About one to fifteen seconds on one thread, and many rows per thread.
int64_t rows_for(int n, int df) {
  if (n == 5) return df == 0 ? 480 : 90;
  if (n == 10) return df == 0 ? 150 : 45;
  return df == 0 ? 30 : 15;
}

// Results of each (n, df, threads) for the identity check, and the
// process's CPU seconds per batch (all threads): if threads waited on each
// other or did extra work this would grow with the thread count; on a
// machine shared with other work the wall-clock speed-up can fall short of
// the thread count while this stays flat.
std::map<std::tuple<int, int, int>, std::vector<double>> g_values;
std::map<std::tuple<int, int, int>, double> g_cpu;

double process_cpu_seconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

std::vector<double> run_batch(ormid_context* c, const BatchInput& in, int df, int threads) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = in.n;
  p.correlation = in.corr.data();
  p.df = df;
  ormid_options o;
  ormid_options_init(&o);
  o.abseps = 1e-4;
  o.threads = threads;
  std::vector<double> value(in.rows), error(in.rows);
  std::vector<int> status(in.rows);
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = in.rows;
  b.lower = in.lower.data();
  b.upper = in.upper.data();
  b.value = value.data();
  b.error = error.data();
  b.status = status.data();
  ormid_probability_batch(c, &p, &b, &o);
  return value;
}

void BM_Batch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int df = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const BatchInput in(n, rows_for(n, df));
  ormid_context* c = ormid_context_create(1, nullptr);
  std::vector<double> values;
  const double cpu_start = process_cpu_seconds();
  for (auto _ : state) values = run_batch(c, in, df, threads);
  g_cpu[{n, df, threads}] = (process_cpu_seconds() - cpu_start) / state.iterations();
  ormid_context_free(c);
  g_values[{n, df, threads}] = values;
  state.SetItemsProcessed(state.iterations() * in.rows);
  state.counters["threads"] = threads;
}

void batch_arguments(benchmark::internal::Benchmark* b) {
  const int all = machine_cores();
  for (const int n : {5, 10, 20})
    for (const int df : {0, 5})
      for (const int threads : {1, 2, 4, 8, all}) b->Args({n, df, threads});
}
BENCHMARK(BM_Batch)->Apply(batch_arguments)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ContextCreateFree(benchmark::State& state) {
  for (auto _ : state) {
    ormid_context* c = ormid_context_create(12345, nullptr);
    benchmark::DoNotOptimize(c);
    ormid_context_free(c);
  }
  const size_t before = mallinfo2().uordblks;
  ormid_context* c = ormid_context_create(12345, nullptr);
  const size_t with_context = mallinfo2().uordblks;
  const BatchInput in(5, 1);
  run_batch(c, in, 0, 1);  // allocates one worker's states
  const size_t with_worker = mallinfo2().uordblks;
  ormid_context_free(c);
  state.counters["context_bytes"] = static_cast<double>(with_context - before);
  state.counters["worker_bytes"] = static_cast<double>(with_worker - with_context);
}
BENCHMARK(BM_ContextCreateFree)->Unit(benchmark::kMicrosecond);

// Collects the batch timings and prints the speed-ups at the end.
class ScalingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      if (name.rfind("BM_Batch/", 0) == 0 && r.run_type == Run::RT_Iteration)
        times_[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const int all = machine_cores();
    std::printf("\nSpeed-up over one thread (same run), %d cores available; load before: %s\n",
                all, load_.c_str());
    std::printf("%4s %4s", "n", "df");
    for (const int t : {2, 4, 8, all}) std::printf(" %7d", t);
    std::printf("   cpu(%d)/cpu(1)   identical results\n", all);
    for (const int n : {5, 10, 20})
      for (const int df : {0, 5}) {
        const std::string base = "BM_Batch/" + std::to_string(n) + "/" + std::to_string(df) + "/";
        const double one = times_[base + "1/real_time"];
        std::printf("%4d %4d", n, df);
        bool same = true;
        for (const int t : {2, 4, 8, all}) {
          const double tt = times_[base + std::to_string(t) + "/real_time"];
          std::printf(" %7.2f", tt > 0 ? one / tt : 0.0);
          const auto a = g_values.find({n, df, t});
          const auto b = g_values.find({n, df, 1});
          same = same && a != g_values.end() && b != g_values.end() && a->second == b->second;
        }
        const double cpu_one = g_cpu[{n, df, 1}];
        std::printf("   %13.2f   %s\n", cpu_one > 0 ? g_cpu[{n, df, all}] / cpu_one : 0.0,
                    same ? "yes" : "NO");
      }
  }
  std::string load_;

 private:
  std::map<std::string, double> times_;
};

std::string load_average() {
  FILE* f = std::fopen("/proc/loadavg", "r");
  char buffer[128] = {};
  if (f) {
    if (!std::fgets(buffer, sizeof buffer, f)) buffer[0] = 0;
    std::fclose(f);
  }
  buffer[strcspn(buffer, "\n")] = 0;
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScalingReporter reporter;
  reporter.load_ = load_average();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("load after: %s\n", load_average().c_str());
  benchmark::Shutdown();
  return 0;
}
