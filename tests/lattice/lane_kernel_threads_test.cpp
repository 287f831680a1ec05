// The block integrand and its kernels from several threads at once, each
// thread with its own integrator state: no state is shared (the kernel
// choice reads only the processor's features), so every thread gets the
// results of a run alone, to the bit.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "mvt/lattice/lane_kernels.h"
#include "mvt/lattice/lattice_integrator.h"

namespace {

struct Result {
  double value = 0, errest = 0;
  int status = -1, evaluations = -1;
  bool operator==(const Result& o) const {
    return value == o.value && errest == o.errest && status == o.status &&
           evaluations == o.evaluations;
  }
};

// Six variables, correlation 0.4, two-sided and one-sided codes; normal
// and t with 4 degrees of freedom, the preferred kernel (index -1) or one
// given kernel.
Result solve(int nu, int kernel) {
  const int n = 6;
  std::vector<double> lower(n, -1.2), upper(n, 1.7), corr(n * (n - 1) / 2, 0.4), dl(n, 0.0);
  std::vector<int> infi(n, 2);
  infi[1] = 0;
  infi[4] = 1;
  auto state = std::make_unique<ormid::lattice::LatticeLibraryState>();
  Result r;
  for (int call = 0; call < 3; ++call) {
    if (kernel < 0) {
      ormid::lattice::lattice_probability(*state, n, nu, lower.data(), upper.data(), infi.data(),
                                          corr.data(), dl.data(), 20000, 1e-4, 0.0, &r.errest,
                                          &r.value, &r.status, &r.evaluations);
    } else {
      int count = 0;
      const ormid::lattice::LaneKernel* k = ormid::lattice::available_lane_kernels(&count);
      ormid::lattice::lattice_probability_with(k[kernel % count], *state, n, nu, lower.data(),
                                               upper.data(), infi.data(), corr.data(), dl.data(),
                                               20000, 1e-4, 0.0, &r.errest, &r.value, &r.status,
                                               &r.evaluations);
    }
  }
  return r;
}

TEST(LaneKernelThreads, ThreadsWithTheirOwnStatesGetTheResultsOfARunAlone) {
  struct Job {
    int nu, kernel;
  };
  const Job jobs[] = {{0, -1}, {4, -1}, {0, 0}, {0, 1}, {4, 2}, {0, 3}, {4, 1}, {4, -1}};
  std::vector<Result> alone;
  for (const Job& j : jobs) alone.push_back(solve(j.nu, j.kernel));
  std::vector<Result> together(std::size(jobs));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(jobs); ++i)
    threads.emplace_back([&, i] { together[i] = solve(jobs[i].nu, jobs[i].kernel); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < std::size(jobs); ++i) {
    EXPECT_TRUE(together[i] == alone[i]) << "job " << i;
    EXPECT_GT(alone[i].value, 0.1) << "job " << i;
  }
}

}  // namespace
