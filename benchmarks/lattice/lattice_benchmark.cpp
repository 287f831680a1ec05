// Speed of the lattice integrator for every conditioning kernel the
// processor runs (argument `kernel`: 0 scalar, 1 baseline, 2 AVX2, 3
// AVX-512): integrand evaluations per second, the cost of the integrand
// relative to the normal distribution and quantile calls it makes, and
// mvtdst_ calls per second against the scalar kernel.
//
// The distribution calls of the integrand are observed by linking with
// --wrap for ormid::normal_cdf and ormid::normal_quantile: while recording
// is on (scalar kernel), the wrappers store every argument. The recorded
// calls are then replayed two ways: made independently (the floor: nothing
// waits on a previous result, so the processor overlaps them) and as a
// dependent chain like the integrand's. Ratios are taken within one
// iteration, side by side; run with --benchmark_repetitions for medians
// over rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mvt/dist/univariate.h"
#include "mvt/lattice/block_integrand.h"
#include "mvt/lattice/integrand.h"
#include "mvt/lattice/lane_kernels.h"
#include "mvt/lattice/lattice_integrator.h"

namespace {

// The calls in the order the integrand made them: argument and kind
// (0 = normal_cdf, 1 = normal_quantile).
struct Recording {
  bool on = false;
  std::vector<double> args;
  std::vector<unsigned char> kinds;
};
Recording g_recording;

}  // namespace

extern "C" double __real__ZN5ormid10normal_cdfEd(double z);
extern "C" double __real__ZN5ormid15normal_quantileEd(double p);
extern "C" double __wrap__ZN5ormid10normal_cdfEd(double z) {
  if (g_recording.on) {
    g_recording.args.push_back(z);
    g_recording.kinds.push_back(0);
  }
  return __real__ZN5ormid10normal_cdfEd(z);
}
extern "C" double __wrap__ZN5ormid15normal_quantileEd(double p) {
  if (g_recording.on) {
    g_recording.args.push_back(p);
    g_recording.kinds.push_back(1);
  }
  return __real__ZN5ormid15normal_quantileEd(p);
}

namespace {

using ormid::lattice::IntegrandState;

// n variables, equicorrelation 0.5, limits (-2, 2) under code 2 (every
// fourth variable one-sided), nu = 0 (normal) or 5 (t).
struct Problem {
  int n, nu;
  std::vector<double> lower, upper, corr, dl;
  std::vector<int> infi;
  Problem(int n_, int nu_) : n(n_), nu(nu_), lower(n_, -2.0), upper(n_, 2.0), dl(n_, 0.0), infi(n_, 2) {
    for (int i = 0; i < n; i += 4) infi[i] = 0;
    corr.assign(n * (n - 1) / 2 + 1, 0.5);
  }
};

struct Prepared {
  IntegrandState state;
  ormid::lattice::ChiCache chi;
  int dim = 0;
  std::vector<double> points;  // kPoints points of dim coordinates
};

constexpr int kPoints = 256;

void prepare(Prepared& p, int n, int nu) {
  Problem q(n, nu);
  double value, errest;
  ormid::lattice::setup_integrand(p.state, n, nu, q.corr.data(), q.lower.data(), q.upper.data(),
                                  q.dl.data(), q.infi.data(), &p.dim, &value, &errest);
  uint64_t s = 7;
  p.points.resize(static_cast<size_t>(kPoints) * p.dim);
  for (double& x : p.points) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    x = ((s >> 11) + 0.5) * (1.0 / 9007199254740992.0);
  }
}

// The kernel of the benchmark's `kernel` argument; null when the processor
// does not run it.
const ormid::lattice::LaneKernel* kernel_argument(benchmark::State& st) {
  int count = 0;
  const ormid::lattice::LaneKernel* k = ormid::lattice::available_lane_kernels(&count);
  const int index = static_cast<int>(st.range(2));
  if (index >= count) {
    st.SkipWithError("kernel not supported by this processor");
    return nullptr;
  }
  st.SetLabel(k[index].name);
  return &k[index];
}

// The kPoints points in blocks of kBlockPoints, as the driver hands them out.
double integrand_pass(Prepared& p, const ormid::lattice::LaneKernel& kernel) {
  using ormid::lattice::kBlockPoints;
  const ormid::lattice::BlockIntegrand f{p.state, p.chi, p.dim, kernel.conditioning};
  double xt[ormid::lattice::kMaxVariables * kBlockPoints];
  double values[kBlockPoints];
  double sum = 0;
  for (int k0 = 0; k0 < kPoints; k0 += kBlockPoints) {
    for (int q = 0; q < kBlockPoints; ++q)
      for (int j = 0; j < p.dim; ++j)
        xt[j * kBlockPoints + q] = p.points[static_cast<size_t>(k0 + q) * p.dim + j];
    f.block(kBlockPoints, xt, values);
    for (int q = 0; q < kBlockPoints; ++q) sum += values[q];
  }
  return sum;
}

const ormid::lattice::LaneKernel& scalar_kernel() {
  int count = 0;
  return ormid::lattice::available_lane_kernels(&count)[0];
}

void record_calls(Prepared& p) {
  g_recording = Recording();
  g_recording.on = true;
  integrand_pass(p, scalar_kernel());
  g_recording.on = false;
}

// In the integrand each call's argument depends on the results before it
// (limits on the drawn variables, draws on the limits' probabilities), so
// the calls are replayed as a dependent chain too: adding (prev - prev),
// which is 0, makes every argument wait for the previous result, as it
// does in the integrand.
double replay_chained(const Recording& r) {
  double prev = 0;
  double sum = 0;
  const size_t count = r.args.size();
  for (size_t k = 0; k < count; ++k) {
    const double arg = r.args[k] + (prev - prev);
    prev = r.kinds[k] == 0 ? ormid::normal_cdf(arg) : ormid::normal_quantile(arg);
    sum += prev;
  }
  return sum;
}

// The same calls with no dependence between them, made to the functions
// themselves (not through the wrappers).
double replay_independent(const Recording& r) {
  double sum = 0;
  const size_t count = r.args.size();
  for (size_t k = 0; k < count; ++k)
    sum += r.kinds[k] == 0 ? __real__ZN5ormid10normal_cdfEd(r.args[k])
                           : __real__ZN5ormid15normal_quantileEd(r.args[k]);
  return sum;
}

void BM_Integrand(benchmark::State& st) {
  const ormid::lattice::LaneKernel* kernel = kernel_argument(st);
  if (kernel == nullptr) return;
  Prepared p;
  prepare(p, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  for (auto _ : st) benchmark::DoNotOptimize(integrand_pass(p, *kernel));
  st.SetItemsProcessed(st.iterations() * kPoints);
}

// Integrand time over the time of its distribution calls, both timed in
// the same iteration: made independently (the floor) and chained.
void BM_IntegrandToDistributionRatio(benchmark::State& st) {
  const ormid::lattice::LaneKernel* kernel = kernel_argument(st);
  if (kernel == nullptr) return;
  Prepared p;
  prepare(p, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  record_calls(p);
  using clock = std::chrono::steady_clock;
  double integrand_time = 0, independent_time = 0, chained_time = 0;
  for (auto _ : st) {
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(integrand_pass(p, *kernel));
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(replay_independent(g_recording));
    const auto t2 = clock::now();
    benchmark::DoNotOptimize(replay_chained(g_recording));
    const auto t3 = clock::now();
    integrand_time += std::chrono::duration<double>(t1 - t0).count();
    independent_time += std::chrono::duration<double>(t2 - t1).count();
    chained_time += std::chrono::duration<double>(t3 - t2).count();
  }
  st.counters["to_floor"] = integrand_time / independent_time;
  st.counters["to_chain"] = integrand_time / chained_time;
  const double evaluations = double(st.iterations()) * kPoints;
  st.counters["integrand_ns"] = 1e9 * integrand_time / evaluations;
  st.counters["floor_ns"] = 1e9 * independent_time / evaluations;
  st.counters["calls_per_evaluation"] = double(g_recording.args.size()) / kPoints;
}

// mvtdst_ with the kernel against the scalar kernel (the integrator as it
// was before the kernels), one call of each per iteration on states that
// draw the same numbers; both give the same results.
void BM_Mvtdst(benchmark::State& st) {
  const ormid::lattice::LaneKernel* kernel = kernel_argument(st);
  if (kernel == nullptr) return;
  static ormid::lattice::LatticeLibraryState before;
  static ormid::lattice::LatticeLibraryState after;
  before = ormid::lattice::LatticeLibraryState();
  after = ormid::lattice::LatticeLibraryState();
  Problem q(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  const double tolerance = st.range(3) == 3 ? 1e-3 : 1e-4;
  const int maxevl = 50000;
  double errest, value;
  int status, evaluations;
  int64_t total = 0;
  using clock = std::chrono::steady_clock;
  double before_time = 0, after_time = 0;
  for (auto _ : st) {
    const auto t0 = clock::now();
    ormid::lattice::lattice_probability_with(scalar_kernel(), before, q.n, q.nu, q.lower.data(),
                                             q.upper.data(), q.infi.data(), q.corr.data(), q.dl.data(),
                                             maxevl, tolerance, 0.0, &errest, &value, &status,
                                             &evaluations);
    benchmark::DoNotOptimize(value);
    const auto t1 = clock::now();
    ormid::lattice::lattice_probability_with(*kernel, after, q.n, q.nu, q.lower.data(), q.upper.data(),
                                             q.infi.data(), q.corr.data(), q.dl.data(), maxevl,
                                             tolerance, 0.0, &errest, &value, &status, &evaluations);
    benchmark::DoNotOptimize(value);
    const auto t2 = clock::now();
    before_time += std::chrono::duration<double>(t1 - t0).count();
    after_time += std::chrono::duration<double>(t2 - t1).count();
    total += evaluations;
  }
  st.counters["calls_per_second_before"] = double(st.iterations()) / before_time;
  st.counters["calls_per_second_after"] = double(st.iterations()) / after_time;
  st.counters["speedup"] = before_time / after_time;
  st.counters["evaluations_per_call"] = double(total) / double(st.iterations());
}

void kernels_dims_and_dof(benchmark::internal::Benchmark* b) {
  for (int kernel : {0, 1, 2, 3})
    for (int nu : {0, 5})
      for (int n : {3, 10, 30, 100}) b->Args({n, nu, kernel});
  b->ArgNames({"n", "nu", "kernel"});
}

// Tolerance 10^-tol.
void tolerances(benchmark::internal::Benchmark* b) {
  for (int tol : {3, 4})
    for (int kernel : {1, 2, 3})
      for (int nu : {0, 5})
        for (int n : {3, 10, 30, 100}) b->Args({n, nu, kernel, tol});
  b->ArgNames({"n", "nu", "kernel", "tol"});
}

BENCHMARK(BM_Integrand)->Apply(kernels_dims_and_dof);
BENCHMARK(BM_IntegrandToDistributionRatio)->Apply(kernels_dims_and_dof);
BENCHMARK(BM_Mvtdst)->Apply(tolerances);

}  // namespace
