// The crude and Korobov methods with their block kernels from several
// threads at once, each thread with its own library state: the kernels
// keep no state of their own (the choice reads only the processor's
// features), so every thread gets the results of a run alone, to the bit.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_kernels.h"

namespace {

using namespace ormid::classic;

struct Result {
  double value = 0, errest = 0;
  int status = -1;
  bool operator==(const Result& o) const {
    return value == o.value && errest == o.errest && status == o.status;
  }
};

// Six variables, correlation 0.4, two-sided and one-sided codes, the
// preferred kernel (index -1) or one given kernel, crude or Korobov.
Result solve(int nu, int kernel, bool korobov) {
  const int n = 6;
  std::vector<double> lower(n, -1.2), upper(n, 1.7), corr(n * (n - 1) / 2, 0.4);
  std::vector<int> infi(n, 2);
  infi[1] = 0;
  infi[4] = 1;
  auto state = std::make_unique<ClassicLibraryState>();
  KorobovProgress progress;
  int count = 0;
  const SeparationKernel* table = available_separation_kernels(&count);
  const SeparationKernel& k = kernel < 0 ? preferred_separation_kernel() : table[kernel % count];
  Result r;
  for (int call = 0; call < 2; ++call) {
    if (korobov) {
      korobov_method_with(k, *state, progress, n, nu, lower.data(), upper.data(), infi.data(),
                          corr.data(), 20000, 1e-4, 0.0, &r.errest, &r.value, &r.status);
    } else {
      crude_monte_carlo_with(k, *state, n, nu, lower.data(), upper.data(), infi.data(),
                             corr.data(), 20000, 1e-3, 0.0, &r.errest, &r.value, &r.status);
    }
  }
  return r;
}

TEST(SeparationKernelThreads, ThreadsWithTheirOwnStatesGetTheResultsOfARunAlone) {
  struct Job {
    int nu, kernel;
    bool korobov;
  };
  const Job jobs[] = {{3, -1, false}, {6, -1, true}, {3, 0, true}, {5, 1, false},
                      {6, 2, true},   {4, 1, true},  {7, 2, false}, {2, -1, true}};
  std::vector<Result> alone;
  for (const Job& j : jobs) alone.push_back(solve(j.nu, j.kernel, j.korobov));
  std::vector<Result> together(std::size(jobs));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(jobs); ++i)
    threads.emplace_back(
        [&, i] { together[i] = solve(jobs[i].nu, jobs[i].kernel, jobs[i].korobov); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < std::size(jobs); ++i) {
    EXPECT_TRUE(together[i] == alone[i]) << "job " << i;
    EXPECT_GT(alone[i].value, 0.1) << "job " << i;
  }
}

}  // namespace
