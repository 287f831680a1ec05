// Workers forked from one parent. fork() copies the libraries' generators,
// so without more every worker draws the parent's numbers; the README's
// recipes give each worker numbers no other worker draws. And a fork while
// another thread is inside a call leaves the child a usable library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "host_library.h"
#include "library_copies.h"
#include "ormid/batch.h"
#include "ormid/lattice.h"

namespace {

using Result = std::vector<double>;

// Runs `work` in a forked child and returns what it produced; a child that
// does not finish within 60 s is ended by its alarm and gives nothing.
Result in_child(const std::function<Result()>& work) {
  int fd[2];
  if (pipe(fd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    alarm(60);
    const Result r = work();
    const ssize_t bytes = static_cast<ssize_t>(r.size() * sizeof(double));
    const bool written = write(fd[1], r.data(), r.size() * sizeof(double)) == bytes;
    _exit(written ? 0 : 1);
  }
  close(fd[1]);
  Result r;
  double v;
  while (read(fd[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) r.push_back(v);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return r;
}

struct Lattice {
  explicit Lattice(const char* tag)
      : lib(ormid_test::library_copy(ormid_test::kMvtPath, tag)),
        mvtdst(lib.function<decltype(&mvtdst_)>("mvtdst_")),
        mvuni(lib.function<decltype(&mvuni_)>("mvuni_")),
        ranmvt(lib.function<decltype(&dllranmvt)>("dllranmvt")) {}
  ormid_test::HostLibrary lib;
  decltype(&mvtdst_) mvtdst;
  decltype(&mvuni_) mvuni;
  decltype(&dllranmvt) ranmvt;
};

constexpr int kN = 3, kMaxevl = 4000, kCalls = 5;

// kCalls randomized lattice integrations of a trivariate normal problem.
Result lattice_calls(const Lattice& e) {
  Result r;
  for (int c = 0; c < kCalls; ++c) {
    int n = kN, nu = 0, infi[3] = {2, 0, 1}, maxevl = kMaxevl, status = -1;
    double lower[3] = {-1, 0, -0.5}, upper[3] = {1, 0.5, 0}, corr[3] = {0.5, 0.3, 0.4};
    double dl[3] = {}, abseps = 1e-6, releps = 0, err = -1, value = -1;
    e.mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &abseps, &releps, &err, &value,
             &status);
    r.push_back(value);
  }
  return r;
}

// kCalls crude Monte Carlo integrations of a trivariate t problem.
Result classic_calls(const Lattice& e) {
  Result r;
  for (int c = 0; c < kCalls; ++c) {
    double nrow = 1, n = 3, nu = 5, lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 0.5};
    double infi[3] = {2, 2, 2}, corr[3] = {0.5, 0.5, 0.5}, maxevl = 2000, abseps = 1e-3;
    double releps = 0, err, value, status;
    e.ranmvt(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &abseps, &releps, &err, &value,
             &status);
    r.push_back(value);
  }
  return r;
}

// The README's bound: each replicate of a lattice rule draws at most n
// numbers and costs at least 62 evaluations, and a call spends at most
// max(maxevl, 496) evaluations.
constexpr long kDrawsPerWorker = kCalls * kN * ((std::max(kMaxevl, 496) + 61) / 62);

TEST(ForkedWorkers, DrawTheParentsNumbersWithoutARecipe) {
  const Lattice e("plain");
  ASSERT_TRUE(e.mvtdst && e.ranmvt);
  const Result a = in_child([&] { return lattice_calls(e); });
  const Result b = in_child([&] { return lattice_calls(e); });
  ASSERT_EQ(a.size(), size_t(kCalls));
  EXPECT_EQ(a, b);
}

// Worker k discards k * kDrawsPerWorker lattice numbers with mvuni_ first.
TEST(ForkedWorkers, DiscardedLatticeNumbersGiveDisjointStreams) {
  const Lattice e("discard");
  ASSERT_TRUE(e.mvtdst && e.mvuni);
  auto worker = [&](int k) {
    return in_child([&, k] {
      for (long i = 0; i < k * kDrawsPerWorker; ++i) e.mvuni();
      return lattice_calls(e);
    });
  };
  const Result w0 = worker(0), w1 = worker(1), w2 = worker(2);
  ASSERT_EQ(w0.size(), size_t(kCalls));
  ASSERT_EQ(w1.size(), size_t(kCalls));
  ASSERT_EQ(w2.size(), size_t(kCalls));
  for (int c = 0; c < kCalls; ++c) {
    EXPECT_NE(w0[c], w1[c]) << c;
    EXPECT_NE(w1[c], w2[c]) << c;
  }
  // The bound holds: one worker's calls draw no more than kDrawsPerWorker
  // numbers (found by drawing on a fresh copy up to the number that follows
  // them).
  const Lattice used("used"), fresh("fresh");
  lattice_calls(used);
  const double next = used.mvuni();
  long drawn = 0;
  while (fresh.mvuni() != next && drawn <= kDrawsPerWorker) ++drawn;
  EXPECT_LE(drawn, kDrawsPerWorker);
}

// Worker k first makes k * kCalls throwaway calls identical to its own: the
// workers then give exactly the results of one process making all the calls
// in a row, each worker its own stretch of them.
TEST(ForkedWorkers, ThrowawayCallsGiveEachWorkerItsOwnStretch) {
  const Lattice e("throwaway"), sequential("sequential");
  ASSERT_TRUE(e.ranmvt && sequential.ranmvt);
  Result in_a_row;
  for (int k = 0; k < 3; ++k) {
    const Result r = classic_calls(sequential);
    in_a_row.insert(in_a_row.end(), r.begin(), r.end());
  }
  for (int k = 0; k < 3; ++k) {
    const Result r = in_child([&, k] {
      for (int t = 0; t < k; ++t) classic_calls(e);
      return classic_calls(e);
    });
    EXPECT_EQ(r, Result(in_a_row.begin() + k * kCalls, in_a_row.begin() + (k + 1) * kCalls)) << k;
  }
}

// fork() while another thread is inside a call: the fork waits for the call
// to end, and the child's library works (it does not inherit a held lock).
TEST(ForkedWorkers, ForkDuringAnotherThreadsCallLeavesTheChildAWorkingLibrary) {
  const Lattice e("busy");
  ASSERT_TRUE(e.ranmvt);
  std::thread busy([&] {
    for (int i = 0; i < 20; ++i) classic_calls(e);
  });
  std::vector<Result> children;
  for (int i = 0; i < 5; ++i) children.push_back(in_child([&] { return classic_calls(e); }));
  busy.join();
  for (const Result& r : children) EXPECT_EQ(r.size(), size_t(kCalls));
}

}  // namespace
