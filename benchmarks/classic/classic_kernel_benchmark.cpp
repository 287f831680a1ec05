// Speed of the separation kernels (argument `kernel`: 0 scalar, 1
// baseline, 2 AVX2), each timed side by side with the scalar
// kernel within one iteration, so that the ratios hold on a shared
// machine; run with --benchmark_repetitions for medians over rounds.
//
//   BM_SeparationKernel: the integrand over blocks of points, as the crude
//     and Korobov passes hand them out (speedup = scalar time / kernel time).
//   BM_CrudeMethod, BM_KorobovMethod: calls per second of the methods with
//     the scalar kernel (the methods as they were before the kernels) and
//     with the kernel; both give the same results.
//   BM_SubregionRuleInLanes: a measurement for the subregion integrator,
//     which evaluates the same integrand at the points of its basic rule:
//     one rule application point by point against the same points
//     collected (through the same permutation walk) and evaluated by the
//     kernel in blocks, family by family or across the whole application.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/separation_kernels.h"
#include "mvt/subregion/basic_rule.h"

namespace {

using namespace ormid::classic;
using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point a, clock_type::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// n variables with correlations 0.5, limits [-2, 2] (every third one-sided).
struct Problem {
  Problem(int n, int nu) : n(n), nu(nu) {
    for (int i = 0; i < n; ++i) {
      lower.push_back(-2);
      upper.push_back(2);
      infi.push_back(i % 3 == 2 ? 1 : 2);
    }
    // One element more than the packed triangle, so corr is not empty even for n = 1; n = 10 gives
    // 46 elements, of which the triangle takes 45.
    corr.assign(n * (n - 1) / 2 + 1, 0.5);
  }
  int n, nu;
  std::vector<double> lower, upper, corr;
  std::vector<int> infi;
};

// Picks a kernel by its position in the available list and labels the run with its name.
// SkipWithError does not leave the calling function, so callers must return when they get null.
const SeparationKernel* kernel_argument(benchmark::State& st, int index) {
  int count = 0;
  const SeparationKernel* k = available_separation_kernels(&count);
  if (index >= count) {
    st.SkipWithError("kernel not supported by this processor");
    return nullptr;
  }
  st.SetLabel(k[index].name);
  return &k[index];
}

// Relies on the list starting with the scalar kernel, the reference for the speedups.
const SeparationKernel& scalar_kernel() {
  int count = 0;
  return available_separation_kernels(&count)[0];
}

// Stores the problem in s.integrand and returns the number of coordinates per point. It has to run
// before a block integrand is built on that state, since the dimension passed there comes from
// here.
int prepare(ClassicLibraryState& s, const Problem& p) {
  int infis;
  double d, e;
  setup_integrand(s.integrand, p.n, p.nu, p.corr.data(), p.lower.data(), p.upper.data(),
                  p.infi.data(), &infis, &d, &e);
  return p.n - infis - 1;
}

// One pair of clock readings spans 16 blocks, which keeps the cost of reading the clock small
// against the work.
constexpr int kBlocks = 16;

// The sum gives the caller something to pass to DoNotOptimize, so the evaluations cannot be
// dropped as unused.
double blocks_pass(const SeparationBlockIntegrand& f, const std::vector<double>& xt) {
  double values[kClassicBlockPoints];
  double sum = 0;
  for (int b = 0; b < kBlocks; ++b) {
    // Blocks are spaced for the largest dimension, whatever the problem's own dimension is, so the
    // offset here must match the size given to xt.
    f.block(kClassicBlockPoints, xt.data() + b * kMaxClassicDimension * kClassicBlockPoints, values);
    for (double v : values) sum += v;
  }
  return sum;
}

void BM_SeparationKernel(benchmark::State& st) {
  const SeparationKernel* kernel = kernel_argument(st, static_cast<int>(st.range(2)));
  if (kernel == nullptr) return;
  const Problem p(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  // Static objects outlive one run, so both are reset below; otherwise the state left by the
  // previous argument set would carry over. Two separate states keep the tested kernel from
  // profiting from anything the scalar one leaves behind.
  static ClassicLibraryState before, after;
  before = ClassicLibraryState();
  after = ClassicLibraryState();
  const int dim = prepare(before, p);
  prepare(after, p);
  std::vector<double> xt(kBlocks * kMaxClassicDimension * kClassicBlockPoints);
  // Fills every slot before timing starts, and both kernels then read the same points.
  for (double& x : xt) x = ormid::next_uniform(before.uniform);
  const SeparationBlockIntegrand reference(before.integrand, before.density, dim, scalar_kernel());
  const SeparationBlockIntegrand tested(after.integrand, after.density, dim, *kernel);
  double scalar_time = 0, kernel_time = 0;
  for (auto _ : st) {
    const auto t0 = clock_type::now();
    benchmark::DoNotOptimize(blocks_pass(reference, xt));
    // This reading ends the scalar interval and begins the kernel interval, so nothing falls
    // between them.
    const auto t1 = clock_type::now();
    benchmark::DoNotOptimize(blocks_pass(tested, xt));
    const auto t2 = clock_type::now();
    scalar_time += seconds(t0, t1);
    kernel_time += seconds(t1, t2);
  }
  // The conversion comes first, so the whole product is computed in floating point.
  const double evaluations = double(st.iterations()) * kBlocks * kClassicBlockPoints;
  // A ratio of the summed times, not a mean of ratios per iteration, so slow iterations weigh
  // more.
  st.counters["speedup"] = scalar_time / kernel_time;
  st.counters["scalar_ns"] = 1e9 * scalar_time / evaluations;
  st.counters["kernel_ns"] = 1e9 * kernel_time / evaluations;
}

// Times whole method calls in alternation, scalar kernel first and then the tested one. Arguments
// 0 to 3 are n, nu, the kernel index and the tolerance exponent.
template <bool kKorobov>
void methods_side_by_side(benchmark::State& st) {
  const SeparationKernel* kernel = kernel_argument(st, static_cast<int>(st.range(2)));
  if (kernel == nullptr) return;
  const Problem p(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  // Only 3 selects 1e-3; every other exponent gives 1e-4, so adding one to the argument list needs
  // a change here too.
  const double tolerance = st.range(3) == 3 ? 1e-3 : 1e-4;
  const int maxevl = 50000;
  static ClassicLibraryState before, after;
  before = ClassicLibraryState();
  after = ClassicLibraryState();
  // Each side has its own progress as well as its own state, so neither call continues from the
  // other's work.
  KorobovProgress progress_before, progress_after;
  double errest, value;
  int status;
  double before_time = 0, after_time = 0;
  auto call = [&](const SeparationKernel& k, ClassicLibraryState& s, KorobovProgress& progress) {
    // An ordinary if, so both branches must compile in both instantiations; the crude branch
    // ignores progress.
    if (kKorobov) {
      korobov_method_with(k, s, progress, p.n, p.nu, p.lower.data(), p.upper.data(), p.infi.data(),
                          p.corr.data(), maxevl, tolerance, 0, &errest, &value, &status);
    } else {
      crude_monte_carlo_with(k, s, p.n, p.nu, p.lower.data(), p.upper.data(), p.infi.data(),
                             p.corr.data(), maxevl, tolerance, 0, &errest, &value, &status);
    }
    benchmark::DoNotOptimize(value);
  };
  for (auto _ : st) {
    const auto t0 = clock_type::now();
    call(scalar_kernel(), before, progress_before);
    const auto t1 = clock_type::now();
    call(*kernel, after, progress_after);
    const auto t2 = clock_type::now();
    before_time += seconds(t0, t1);
    after_time += seconds(t1, t2);
  }
  st.counters["calls_per_second_before"] = double(st.iterations()) / before_time;
  st.counters["calls_per_second_after"] = double(st.iterations()) / after_time;
  st.counters["speedup"] = before_time / after_time;
}

void BM_CrudeMethod(benchmark::State& st) { methods_side_by_side<false>(st); }
void BM_KorobovMethod(benchmark::State& st) { methods_side_by_side<true>(st); }

// One rule application on the unit cube (one cell), its points collected
// by the rule's own permutation walk.
struct RuleSetup {
  // Members are initialized in declaration order, so dim and lenrul must stay ahead of the vectors
  // whose sizes use them. Centre 0.5 and halfwidth 0.5 in each coordinate span the cell from 0 to
  // 1.
  int dim, lenrul;
  std::vector<double> weights, generators, lower, upper, halfwidths, centre, point;
  explicit RuleSetup(int d)
      : dim(d), lenrul(ormid::subregion::rule_generator_count(d)), weights(4 * lenrul),
        generators(lenrul * d), lower(d, 0.0), upper(d, 1.0), halfwidths(d, 0.5),
        centre(d, 0.5), point(d) {
    // Fills the weights along with the generators, though the timed sums below are unweighted and
    // read the generators alone.
    ormid::subregion::build_rule(d, weights.data(), lenrul, generators.data());
  }
};

// Adapts the integrand to the rule's callback form; context must point to a state that prepare has
// already set up.
double point_integrand(void* context, int dim, const double* x) {
  auto& s = *static_cast<ClassicLibraryState*>(context);
  return evaluate_integrand(s.integrand, s.density, dim, x);
}

// Collects the points of one family and evaluates them a block at a time.
struct FamilyInLanes {
  // Must be set before the first flush with points waiting, which calls through it.
  const SeparationBlockIntegrand* f = nullptr;
  int dim = 0;
  int filled = 0;
  // Coordinate j of point i is at j * kClassicBlockPoints + i, so one coordinate of all points
  // lies side by side.
  double xt[kMaxClassicDimension * kClassicBlockPoints];
  std::vector<double> values;

  // Stands in for the integrand in symmetric_sum. It returns 0 because the real value is not known
  // yet, so the sum symmetric_sum gives back has no use; the results arrive in values, in the
  // order the points were visited.
  static double collect(void* context, int d, const double* x) {
    auto& self = *static_cast<FamilyInLanes*>(context);
    for (int j = 0; j < d; ++j) self.xt[j * kClassicBlockPoints + self.filled] = x[j];
    // Flushing as soon as the block is full keeps filled below the block size, so the next point
    // has a free slot.
    if (++self.filled == kClassicBlockPoints) self.flush();
    return 0;
  }
  void flush() {
    if (filled == 0) return;
    double v[kClassicBlockPoints];
    f->block(filled, xt, v);
    // Appends the first filled values only, since the last block may be partial and the rest of v
    // is then not meant to be read.
    values.insert(values.end(), v, v + filled);
    filled = 0;
  }
};

// The reference for both lane versions: symmetric_sum calls the integrand directly, one point at a
// time.
double rule_point_by_point(RuleSetup& r, ClassicLibraryState& s) {
  const ormid::subregion::Integrand f{point_integrand, &s};
  double sum = 0;
  for (int g = 0; g < r.lenrul; ++g)
    sum += ormid::subregion::symmetric_sum(r.dim, r.centre.data(), r.halfwidths.data(),
                                           r.point.data(), r.generators.data() + g * r.dim, f);
  return sum;
}

double rule_in_lanes(RuleSetup& r, FamilyInLanes& lanes) {
  const ormid::subregion::Integrand f{FamilyInLanes::collect, &lanes};
  double sum = 0;
  for (int g = 0; g < r.lenrul; ++g) {
    lanes.values.clear();
    ormid::subregion::symmetric_sum(r.dim, r.centre.data(), r.halfwidths.data(), r.point.data(),
                                    r.generators.data() + g * r.dim, f);
    // The last points of a family rarely fill a block. Without this flush they would be missing
    // from this sum and be counted in the next family's.
    lanes.flush();
    double family = 0;
    // Adds in visiting order, so the rounding of the sum does not depend on where blocks end.
    for (double v : lanes.values) family = family + v;
    sum += family;
  }
  return sum;
}

// The same with the blocks running on across the families: the points of
// the whole application collected first, each family's values then summed
// in their order.
double application_in_lanes(RuleSetup& r, FamilyInLanes& lanes) {
  const ormid::subregion::Integrand f{FamilyInLanes::collect, &lanes};
  // One entry per family, so lenrul must not exceed 8.
  int ends[8];
  lanes.values.clear();
  for (int g = 0; g < r.lenrul; ++g) {
    ormid::subregion::symmetric_sum(r.dim, r.centre.data(), r.halfwidths.data(), r.point.data(),
                                    r.generators.data() + g * r.dim, f);
    // Points already evaluated plus those still waiting: 40 values and 3 waiting points put the
    // family's end at 43.
    ends[g] = static_cast<int>(lanes.values.size()) + lanes.filled;
  }
  // Has to precede the summing below, which reads values up to the last end.
  lanes.flush();
  double sum = 0;
  // k is not reset between families: with ends 1 and 43, the first sums value 0 and the second
  // values 1 to 42.
  for (int g = 0, k = 0; g < r.lenrul; ++g) {
    double family = 0;
    for (; k < ends[g]; ++k) family = family + lanes.values[k];
    sum += family;
  }
  return sum;
}

// Times three ways of applying the same rule in each iteration. The point-by-point version uses
// one state and both lane versions share the other, along with a single collector.
void BM_SubregionRuleInLanes(benchmark::State& st) {
  const SeparationKernel* kernel = kernel_argument(st, static_cast<int>(st.range(2)));
  if (kernel == nullptr) return;
  const Problem p(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  static ClassicLibraryState before, after;
  before = ClassicLibraryState();
  after = ClassicLibraryState();
  const int dim = prepare(before, p);
  prepare(after, p);
  RuleSetup rule(dim);
  const SeparationBlockIntegrand tested(after.integrand, after.density, dim, *kernel);
  FamilyInLanes lanes;
  lanes.f = &tested;
  lanes.dim = dim;
  // Reserved for a whole application, and clear keeps the capacity, so the timed loops do not
  // spend time growing the vector.
  lanes.values.reserve(ormid::subregion::rule_point_count(dim));
  double scalar_time = 0, families_time = 0, application_time = 0;
  for (auto _ : st) {
    const auto t0 = clock_type::now();
    benchmark::DoNotOptimize(rule_point_by_point(rule, before));
    const auto t1 = clock_type::now();
    benchmark::DoNotOptimize(rule_in_lanes(rule, lanes));
    const auto t2 = clock_type::now();
    // Can reuse the collector because the preceding call ends with a flush and leaves no point
    // waiting.
    benchmark::DoNotOptimize(application_in_lanes(rule, lanes));
    const auto t3 = clock_type::now();
    scalar_time += seconds(t0, t1);
    families_time += seconds(t1, t2);
    application_time += seconds(t2, t3);
  }
  st.counters["speedup_by_family"] = scalar_time / families_time;
  st.counters["speedup_by_application"] = scalar_time / application_time;
  st.counters["points"] = ormid::subregion::rule_point_count(dim);
}

// The order n, nu, kernel must match range(0) to range(2) in the benchmarks. Kernel 0 is left out
// because every run already times it as the reference. The loops give 2 * 3 * 3 = 18 argument
// sets.
void kernels_dims_and_dof(benchmark::internal::Benchmark* b) {
  for (int kernel : {1, 2})
    for (int nu : {3, 6, 30})
      for (int n : {3, 10, 20}) b->Args({n, nu, kernel});
  b->ArgNames({"n", "nu", "kernel"});
}

// Tolerance 10^-tol.
void tolerances(benchmark::internal::Benchmark* b) {
  // tol goes last because methods_side_by_side reads it as range(3); nu is fixed at 6, giving 12
  // argument sets.
  for (int tol : {3, 4})
    for (int kernel : {1, 2})
      for (int n : {3, 10, 20}) b->Args({n, 6, kernel, tol});
  b->ArgNames({"n", "nu", "kernel", "tol"});
}

void rule_dims(benchmark::internal::Benchmark* b) {
  // The rule runs on the prepared dimension, not on n: with infis 0, n = 11 means a rule in 10
  // dimensions.
  for (int kernel : {1, 2})
    for (int n : {3, 4, 6, 9, 11}) b->Args({n, 6, kernel});
  b->ArgNames({"n", "nu", "kernel"});
}

// Kernels this processor lacks are registered all the same and show up as skipped with an error at
// run time.
BENCHMARK(BM_SeparationKernel)->Apply(kernels_dims_and_dof);
BENCHMARK(BM_CrudeMethod)->Apply(tolerances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorobovMethod)->Apply(tolerances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubregionRuleInLanes)->Apply(rule_dims);

}  // namespace
