// What the library lock costs a host on one thread, as ratios taken in the
// same iteration: an uncontended lock and release (the library's own lock
// code, linked here) against one mvtdst_ integration of libormid-mvt, and
// the cheapest locked export, mvuni_, against the same generator step
// without the lock. Run with --benchmark_repetitions=N and read the
// medians of the ratio counters.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>

#include "common/library_lock.h"
#include "mvt/rng/combined_mrg.h"
#include "ormid/lattice.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Library {
  Library() : handle(dlopen(ORMID_LIB_MVT, RTLD_NOW | RTLD_LOCAL)) {
    if (handle != nullptr) {
      mvtdst = reinterpret_cast<decltype(&mvtdst_)>(dlsym(handle, "mvtdst_"));
      mvuni = reinterpret_cast<decltype(&mvuni_)>(dlsym(handle, "mvuni_"));
    }
  }
  void* handle;
  decltype(&mvtdst_) mvtdst = nullptr;
  decltype(&mvuni_) mvuni = nullptr;
};

const Library& library() {
  static const Library lib;
  return lib;
}

// A five-variable normal problem at the default tolerance 1e-3 (about a
// thousand integrand evaluations).
double one_integration() {
  int n = 5, nu = 0, infi[5] = {2, 2, 2, 2, 2}, maxevl = 100000, status;
  double lower[5] = {-1, -1, -1, -1, -1}, upper[5] = {1, 1, 1, 1, 1}, dl[5] = {};
  double corr[10] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  double abseps = 1e-3, releps = 0, err, value;
  library().mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &abseps, &releps, &err,
                   &value, &status);
  return value;
}

constexpr int kLocks = 10000;

void BM_LockAgainstOneIntegration(benchmark::State& state) {
  if (library().mvtdst == nullptr) {
    state.SkipWithError("libormid-mvt not loaded");
    return;
  }
  double lock_seconds = 0, integration_seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kLocks; ++i) {
      const ormid::LibraryLock lock;
      benchmark::ClobberMemory();
    }
    lock_seconds += seconds_since(start) / kLocks;
    start = Clock::now();
    benchmark::DoNotOptimize(one_integration());
    integration_seconds += seconds_since(start);
  }
  state.counters["lock_ns"] = 1e9 * lock_seconds / state.iterations();
  state.counters["integration_us"] = 1e6 * integration_seconds / state.iterations();
  state.counters["lock_per_integration"] = lock_seconds / integration_seconds;
}

void BM_LockedUniformAgainstPlainStep(benchmark::State& state) {
  if (library().mvuni == nullptr) {
    state.SkipWithError("libormid-mvt not loaded");
    return;
  }
  constexpr int kDraws = 10000;
  ormid::CombinedMrgState plain = ormid::kLatticeUniformStart;
  double locked_seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kDraws; ++i) benchmark::DoNotOptimize(library().mvuni());
    locked_seconds += seconds_since(start);
    start = Clock::now();
    for (int i = 0; i < kDraws; ++i) benchmark::DoNotOptimize(ormid::next_uniform(plain));
    plain_seconds += seconds_since(start);
  }
  state.counters["mvuni_ns"] = 1e9 * locked_seconds / (state.iterations() * double(kDraws));
  state.counters["plain_step_ns"] = 1e9 * plain_seconds / (state.iterations() * double(kDraws));
  state.counters["locked_per_plain"] = locked_seconds / plain_seconds;
}

BENCHMARK(BM_LockAgainstOneIntegration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockedUniformAgainstPlainStep)->Unit(benchmark::kMicrosecond);

}  // namespace
