// Speed of the lattice integrator: integrand evaluations per second,
// mvtdst_ calls per second, and the cost of one integrand evaluation
// relative to the normal distribution and quantile calls it makes.
//
// The distribution calls of the integrand are observed by linking with
// --wrap for ormid::normal_cdf and ormid::normal_quantile: while recording
// is on, the wrappers store every argument. Replaying the recorded calls as
// a dependent chain like the integrand's, through the same wrappers (with
// recording off), gives the time the integrand spends in them; both sides
// carry the same wrapper cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mvt/dist/univariate.h"
#include "mvt/lattice/integrand.h"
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

double integrand_pass(Prepared& p) {
  double sum = 0;
  for (int k = 0; k < kPoints; ++k)
    sum += ormid::lattice::evaluate_integrand(p.state, p.chi, p.dim, &p.points[static_cast<size_t>(k) * p.dim]);
  return sum;
}

// In the integrand each call's argument depends on the results before it
// (limits on the drawn variables, draws on the limits' probabilities), so
// the calls are replayed as a dependent chain too: adding (prev - prev),
// which is 0, makes every argument wait for the previous result, as it
// does in the integrand.
double replay(const Recording& r) {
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

void BM_Integrand(benchmark::State& st) {
  Prepared p;
  prepare(p, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  for (auto _ : st) benchmark::DoNotOptimize(integrand_pass(p));
  st.SetItemsProcessed(st.iterations() * kPoints);
}

// The distribution calls of the same kPoints evaluations, replayed.
void BM_DistributionCallsOfIntegrand(benchmark::State& st) {
  Prepared p;
  prepare(p, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  g_recording = Recording();
  g_recording.on = true;
  integrand_pass(p);
  g_recording.on = false;
  for (auto _ : st) benchmark::DoNotOptimize(replay(g_recording));
  st.SetItemsProcessed(st.iterations() * kPoints);
  st.counters["calls_per_evaluation"] = double(g_recording.args.size()) / kPoints;
}

// Both timed in the same loop: ratio = integrand time / time of its calls.
void BM_IntegrandToDistributionRatio(benchmark::State& st) {
  Prepared p;
  prepare(p, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  g_recording = Recording();
  g_recording.on = true;
  integrand_pass(p);
  g_recording.on = false;
  using clock = std::chrono::steady_clock;
  double integrand_time = 0, calls_time = 0;
  for (auto _ : st) {
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(integrand_pass(p));
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(replay(g_recording));
    const auto t2 = clock::now();
    integrand_time += std::chrono::duration<double>(t1 - t0).count();
    calls_time += std::chrono::duration<double>(t2 - t1).count();
  }
  st.counters["ratio"] = integrand_time / calls_time;
}

void BM_Mvtdst(benchmark::State& st) {
  static ormid::lattice::LatticeLibraryState lib;
  Problem q(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  double errest, value;
  int status, evaluations;
  int64_t total = 0;
  for (auto _ : st) {
    ormid::lattice::lattice_probability(lib, q.n, q.nu, q.lower.data(), q.upper.data(), q.infi.data(),
                                        q.corr.data(), q.dl.data(), 20000, 1e-3, 0.0, &errest, &value,
                                        &status, &evaluations);
    benchmark::DoNotOptimize(value);
    total += evaluations;
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["evaluations_per_call"] = double(total) / double(st.iterations());
}

void dims_and_dof(benchmark::internal::Benchmark* b) {
  for (int nu : {0, 5})
    for (int n : {3, 10, 30, 100}) b->Args({n, nu});
  b->ArgNames({"n", "nu"});
}

BENCHMARK(BM_Integrand)->Apply(dims_and_dof);
BENCHMARK(BM_DistributionCallsOfIntegrand)->Apply(dims_and_dof);
BENCHMARK(BM_IntegrandToDistributionRatio)->Apply(dims_and_dof);
BENCHMARK(BM_Mvtdst)->Apply(dims_and_dof);

}  // namespace
