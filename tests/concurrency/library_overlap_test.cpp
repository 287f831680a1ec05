// Calls that overlap from several threads. Every export that touches a
// library's state holds the library's lock for its whole call, so an
// overlapped run must give exactly what some sequential order of the same
// calls gives:
//   - calls whose result depends only on their inputs (two-variable
//     problems, the subregion method, the t functions, the caches keyed on
//     nu): exactly their sequential result;
//   - randomized calls: in each round every thread makes the same call on a
//     given generator, so whatever order the lock gives them, the k-th call
//     starts where the (k-1)-th left the generator, and the multiset of the
//     results equals that of the same number of calls made one after the
//     other on a fresh copy of the library (Sobol points likewise);
//   - a setup and an evaluation made as two calls (fncmvt_0_, mvints_ and
//     mvsubr_): the evaluation equals the one after some setup that any
//     thread made, each replayed on a fresh copy.
// Runs under ThreadSanitizer in the tsan workflow; a watchdog ends the
// program if the threads do not finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host_library.h"
#include "library_copies.h"
#include "ormid/batch.h"
#include "ormid/classic.h"
#include "ormid/lattice.h"
#include "ormid/sobol.h"
#include "ormid/spherical.h"

namespace {

using ormid_test::HostLibrary;
using Result = std::vector<double>;
using Batch13 = decltype(&dllranmvt);

// The exports of one loaded library copy (null where it has none).
struct Exports {
  Exports(const std::string& path, const char* batch_prefix) : lib(path) {
    const std::string p = batch_prefix;
    mvtdst = lib.function<decltype(&mvtdst_)>("mvtdst_");
    mvkbrv = lib.function<decltype(&mvkbrv_)>("mvkbrv_");
    mvkrsv = lib.function<decltype(&mvkrsv_)>("mvkrsv_");
    mvuni = lib.function<decltype(&mvuni_)>("mvuni_");
    mvints = lib.function<decltype(&mvints_)>("mvints_");
    mvsubr = lib.function<decltype(&mvsubr_)>("mvsubr_");
    mvchnv = lib.function<decltype(&mvchnv_)>("mvchnv_");
    qrsvn = lib.function<decltype(&dllqrsvnmvt)>("dllqrsvnmvt");
    bvt = lib.function<decltype(&dllmvbvt)>("dllmvbvt");
    ranmvt = lib.function<Batch13>((p + "dllranmvt").c_str());
    kromvt = lib.function<Batch13>((p + "dllkromvt").c_str());
    sadmvt = lib.function<Batch13>((p + "dllsadmvt").c_str());
    sphmvt = lib.function<Batch13>((p + "dllsphmvt").c_str());
    fncmvt = lib.function<decltype(&fncmvt_0_)>("fncmvt_0_");
    stdjac = lib.function<decltype(&stdjac_)>("stdjac_");
    stdinv = lib.function<decltype(&stdinv_)>("stdinv_");
    phinv = lib.function<decltype(&phinv_)>("phinv_");
    sphnct = lib.function<decltype(&sphnct_)>("sphnct_");
    sobol = lib.function<decltype(&dllsobol)>("dllsobol");
  }
  HostLibrary lib;
  decltype(&mvtdst_) mvtdst;
  decltype(&mvkbrv_) mvkbrv;
  decltype(&mvkrsv_) mvkrsv;
  decltype(&mvuni_) mvuni;
  decltype(&mvints_) mvints;
  decltype(&mvsubr_) mvsubr;
  decltype(&mvchnv_) mvchnv;
  decltype(&dllqrsvnmvt) qrsvn;
  decltype(&dllmvbvt) bvt;
  Batch13 ranmvt, kromvt, sadmvt, sphmvt;
  decltype(&fncmvt_0_) fncmvt;
  decltype(&stdjac_) stdjac;
  decltype(&stdinv_) stdinv;
  decltype(&phinv_) phinv;
  decltype(&sphnct_) sphnct;
  decltype(&dllsobol) sobol;
};

// The library whose driver calls the host integrands below on this thread.
thread_local const Exports* t_library = nullptr;

// mvkbrv_ integrand that calls back into the library (the chi quantile and
// its cache) from inside the driver.
int chi_integrand(int*, double* x, int*, double* f) {
  int nu = 3;
  double p = 0.05 + 0.9 * x[0];
  f[0] = x[0] * x[1];
  f[1] = t_library->mvchnv(&nu, &p) * x[1];
  return 0;
}

// mvkrsv_ integrand that draws from the library's own generator.
int drawing_integrand(int*, double* x, int*, double* f) {
  f[0] = x[0] * x[1] * x[2] + 1e-3 * t_library->mvuni();
  return 0;
}

using Call = std::function<Result(const Exports&, int variant)>;
struct Kind {
  const char* name;
  Call call;
};

Result lattice_problem(const Exports& e, int n, int nu, double upper_shift, int maxevl) {
  double lower[3] = {-1, -1e300, -0.5}, upper[3] = {1, 0.5 + upper_shift, 1e300};
  int infi[3] = {2, 0, 1};
  double corr[3] = {0.5, 0.3, 0.4}, dl[3] = {0, 0, 0};
  double abseps = 1e-4, releps = 0, err = -1, value = -1;
  int status = -1;
  e.mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &abseps, &releps, &err, &value, &status);
  return {err, value, double(status)};
}

Result lattice_batch(const Exports& e, double n, double nu, double shift) {
  double nrow = 2, lower[6] = {0, 0, 0, -1, -1, -1}, upper[6] = {0, 0, shift, 1, 1, 1};
  double infi[6] = {0, 0, 0, 2, 2, 2}, corr[3] = {0.5, 0.5, 0.5}, dl[3] = {0.2, 0, 0};
  double maxevl = 2000, abseps = 1e-4, releps = 0, err[2], value[2], status[2];
  // Two-variable rows, central (a closed form answers them): the first
  // 2 * 2 entries.
  if (n == 2) {
    dl[0] = 0;
    const double l2[4] = {0, 0, -1, -1}, u2[4] = {0, shift, 1, 1}, i2[4] = {0, 0, 2, 2};
    std::copy(l2, l2 + 4, lower);
    std::copy(u2, u2 + 4, upper);
    std::copy(i2, i2 + 4, infi);
  }
  e.qrsvn(&nrow, &n, &nu, lower, upper, infi, corr, dl, &maxevl, &abseps, &releps, err, value,
          status);
  return {err[0], err[1], value[0], value[1], status[0], status[1]};
}

Result classic_batch(Batch13 f, int variant, double maxevl) {
  double nrow = 1, n = 3, nu = 5 + variant, lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 0.5};
  double infi[3] = {2, 2, 2}, corr[3] = {0.5, 0.5, 0.5}, abseps = 1e-3, releps = 0;
  double err = -1, value = -1, status = -1;
  f(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &abseps, &releps, &err, &value, &status);
  return {err, value, status};
}

// Randomized calls, one list per generator.
const std::vector<Kind> kLatticeRandom = {
    {"mvtdst_", [](const Exports& e, int) { return lattice_problem(e, 3, 0, 0, 2000); }},
    {"dllqrsvnmvt", [](const Exports& e, int) { return lattice_batch(e, 3, 4, 0.3); }},
    {"mvkbrv_",
     [](const Exports& e, int) {
       int dim = 2, evals = 0, maxevl = 2000, nfun = 2, status = -1;
       double abseps = 1e-4, releps = 0, err = -1, value[2] = {-1, -1};
       t_library = &e;
       e.mvkbrv(&dim, &evals, &maxevl, &nfun, chi_integrand, &abseps, &releps, &err, value, &status);
       return Result{err, value[0], value[1], double(status), double(evals)};
     }},
    {"mvkrsv_",
     [](const Exports& e, int) {
       int dim = 3, size = 31, nfun = 1, pr[3];
       double values = -1, vk[3] = {1.0 / 31, 12.0 / 31, 26.0 / 31}, x[3], r[3], fs[1];
       t_library = &e;
       e.mvkrsv(&dim, &values, &size, vk, &nfun, drawing_integrand, x, r, pr, fs);
       return Result{values};
     }},
    {"mvuni_", [](const Exports& e, int) { return Result{e.mvuni()}; }},
};
const std::vector<Kind> kClassicRandom = {
    {"ranmvt", [](const Exports& e, int) { return classic_batch(e.ranmvt, 0, 3000); }},
    {"kromvt", [](const Exports& e, int) { return classic_batch(e.kromvt, 0, 3000); }},
    {"sphmvt", [](const Exports& e, int) { return classic_batch(e.sphmvt, 0, 3000); }},
};
const Kind kSobol = {"dllsobol", [](const Exports& e, int) {
                       double n = 2, x[2] = {-1, -1};
                       e.sobol(&n, x);
                       return Result{x[0], x[1]};
                     }};

// Calls whose result depends only on their inputs; the variant changes the
// inputs (and the degrees of freedom that the caches are keyed on).
const Kind kTwoVariable = {"mvtdst_ n=2", [](const Exports& e, int v) {
                             return lattice_problem(e, 2, v % 2 ? 3 : 0, 0.1 * v, 2000);
                           }};
const Kind kTwoVariableBatch = {"dllqrsvnmvt n=2", [](const Exports& e, int v) {
                                  return lattice_batch(e, 2, v, 0.1 * v);
                                }};
const Kind kSubregion = {"sadmvt", [](const Exports& e, int v) {
                           return classic_batch(e.sadmvt, v, 2000);
                         }};
const Kind kChi = {"mvchnv_", [](const Exports& e, int v) {
                     int nu = 2 + v;
                     double p = 0.3;
                     return Result{e.mvchnv(&nu, &p)};
                   }};
const Kind kBivariate = {"dllmvbvt", [](const Exports& e, int v) {
                           double rows = 1, nu = v, l1 = -1, u1 = 1, l2 = -0.5, u2 = 2, c1 = 2,
                                  c2 = 2, r = 0.3, p = -1;
                           e.bvt(&rows, &nu, &l1, &u1, &l2, &u2, &c1, &c2, &r, &p);
                           return Result{p};
                         }};
const Kind kTFunctions = {"stdjac_ stdinv_ phinv_", [](const Exports& e, int v) {
                            int nu1 = 1 + v, nu2 = 2 + v;
                            double t = 0.7, q = 0.9, p = 0.3 + 0.1 * v;
                            Result r{e.stdjac(&nu1, &t), e.phinv(&p)};
                            if (e.stdinv) r.push_back(e.stdinv(&nu2, &q));
                            return r;
                          }};
const Kind kRadial = {"sphnct_", [](const Exports& e, int v) {
                        int m = 3, nu = 1 + v;
                        double t = 1.3;
                        return Result{e.sphnct(&m, &nu, &t)};
                      }};

// Two-call pairs: a setup (its outputs depend only on its inputs) and an
// evaluation at a fixed point, which depends on the latest setup of any
// thread.
struct Pair {
  const char* name;
  Call setup;
  std::function<double(const Exports&)> evaluate;
};

const Pair kClassicPair = {
    "fncmvt_0_",
    [](const Exports& e, int v) {
      int one = 1, n = 3, nu = 3 + v, infi[3] = {2, 2, 2}, infis = -1;
      double corr[3] = {0.5, 0.2 * v, 0.3}, lower[3] = {-1, -1, -1};
      double upper[3] = {1, 0.5 + 0.1 * v, 1}, d = -1, e_ = -1;
      const double ret = e.fncmvt(&one, &n, nullptr, &nu, corr, lower, upper, infi, &infis, &d, &e_);
      return Result{ret, double(infis), d, e_};
    },
    [](const Exports& e) {
      int zero = 0, n = 2;
      double x[2] = {0.3, 0.6};
      return e.fncmvt(&zero, &n, x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
    }};

const Pair kLatticePair = {
    "mvints_ mvsubr_",
    [](const Exports& e, int v) {
      int n = 3, nu = v % 2 ? 4 : 0, infi[3] = {2, 0, 1}, nd = -1, status = -1;
      double corr[3] = {0.5, 0.1 * v, 0.3}, lower[3] = {-1, -1e300, -0.5};
      double upper[3] = {1, 0.5 + 0.1 * v, 1e300}, dl[3] = {0, 0, 0}, value = -1, err = -1;
      e.mvints(&n, &nu, corr, lower, upper, dl, infi, &nd, &value, &err, &status);
      return Result{double(nd), value, err, double(status)};
    },
    [](const Exports& e) {
      int dim = 2, nfun = 1;
      double x[2] = {0.3, 0.6}, fs[1] = {-1};
      e.mvsubr(&dim, x, &nfun, fs);
      return fs[0];
    }};

constexpr int kVariants = 4;

// One library as the test uses it: the copy the threads share, a copy for
// the sequential replay of the randomized calls, and a copy for the
// reference values of everything else.
struct Subject {
  const char* label;
  const char* path;
  const char* batch_prefix;
  std::vector<std::vector<Kind>> generators;  // randomized calls, one list per generator
  std::vector<Kind> deterministic;
  std::vector<Pair> pairs;
  // For each pair: calls that leave a whole setup behind for its
  // evaluation, and calls that leave only part of one (a two-variable
  // problem rewrites the first rows and leaves the third of the latest
  // three-variable setup).
  std::vector<std::vector<Kind>> whole_setups;
  std::vector<std::vector<Kind>> partial_setups;
};

std::vector<Subject> subjects() {
  return {
      {"libormid-mvt",
       ormid_test::kMvtPath,
       "",
       {kLatticeRandom, kClassicRandom},
       {kTwoVariable, kTwoVariableBatch, kSubregion, kChi, kBivariate, kTFunctions, kRadial},
       {kClassicPair, kLatticePair},
       {{kSubregion, kClassicRandom[0], kClassicRandom[1], kClassicRandom[2]},
        {kLatticeRandom[0], kLatticeRandom[1]}},
       {{}, {kTwoVariable, kTwoVariableBatch}}},
      {"libormid-mvt1",
       ormid_test::kMvt1Path,
       "_",
       {kClassicRandom},
       {kSubregion, kTFunctions},
       {kClassicPair},
       {{kSubregion, kClassicRandom[0], kClassicRandom[1], kClassicRandom[2]}},
       {{}}},
      {"libormid-mvt2",
       ormid_test::kMvt2Path,
       "",
       {kLatticeRandom},
       {kTwoVariable, kTwoVariableBatch, kChi, kBivariate},
       {kLatticePair},
       {{kLatticeRandom[0], kLatticeRandom[1]}},
       {{kTwoVariable, kTwoVariableBatch}}},
      {"libormid-sobol", ormid_test::kSobolPath, "", {{kSobol}}, {}, {}, {}, {}},
  };
}

// What one thread did in one round.
struct Task {
  int subject;
  enum { kRandom, kDeterministic, kPair } what;
  int index;    // generator, deterministic kind or pair
  int variant;  // deterministic kinds and pairs
  Result result;
  double evaluation = 0;  // pairs
};

constexpr int kThreads = 4;
constexpr int kIterations = 6;
constexpr int kRounds = 10;

// Runs `work(t)` on kThreads threads; ends the program if they have not all
// finished within the deadline (a call that never returns).
void run_threads_or_die(const std::function<void(int)>& work) {
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      work(t);
      finished.fetch_add(1);
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
  while (finished.load() < kThreads) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "overlapping calls did not finish within 600 s\n");
      std::_Exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& th : threads) th.join();
}

TEST(LibraryOverlap, EveryResultIsOneOfSomeSequentialOrder) {
  std::vector<Subject> subs = subjects();
  std::vector<std::unique_ptr<Exports>> shared, replay, reference;
  for (const Subject& s : subs) {
    shared.push_back(std::make_unique<Exports>(ormid_test::library_copy(s.path, "shared"),
                                               s.batch_prefix));
    replay.push_back(std::make_unique<Exports>(ormid_test::library_copy(s.path, "replay"),
                                               s.batch_prefix));
    reference.push_back(std::make_unique<Exports>(ormid_test::library_copy(s.path, "reference"),
                                                  s.batch_prefix));
    ASSERT_TRUE(shared.back()->lib.loaded() && replay.back()->lib.loaded() &&
                reference.back()->lib.loaded())
        << s.label;
  }
  const int sobol = 3;
  double start = -1, unused[1];
  shared[sobol]->sobol(&start, unused);
  replay[sobol]->sobol(&start, unused);

  // Reference values: deterministic calls, pair setups, and each pair's
  // evaluation after every whole setup, alone and followed by each partial
  // one.
  std::map<std::string, Result> expected;
  std::vector<std::vector<std::vector<double>>> pair_values(subs.size());
  for (size_t s = 0; s < subs.size(); ++s) {
    const Exports& ref = *reference[s];
    for (const Kind& k : subs[s].deterministic)
      for (int v = 0; v < kVariants; ++v)
        expected[std::string(subs[s].label) + k.name + std::to_string(v)] = k.call(ref, v);
    for (size_t p = 0; p < subs[s].pairs.size(); ++p) {
      const Pair& pair = subs[s].pairs[p];
      std::vector<std::function<void(int)>> whole;
      for (int v = 0; v < kVariants; ++v)
        expected[std::string(subs[s].label) + pair.name + std::to_string(v)] = pair.setup(ref, v);
      whole.push_back([&](int v) { pair.setup(ref, v); });
      for (const Kind& k : subs[s].whole_setups[p]) whole.push_back([&](int v) { k.call(ref, v); });
      std::vector<double> values;
      for (const auto& setup : whole)
        for (int v = 0; v < kVariants; ++v) {
          setup(v);
          values.push_back(pair.evaluate(ref));
          for (const Kind& k : subs[s].partial_setups[p])
            for (int w = 0; w < kVariants; ++w) {
              setup(v);
              k.call(ref, w);
              values.push_back(pair.evaluate(ref));
            }
        }
      pair_values[s].push_back(values);
    }
  }

  int overlapped = 0, checked_random = 0, checked_exact = 0, checked_pairs = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // This round's randomized call on each generator of each library.
    auto kind_of = [&](size_t s, size_t g) -> const Kind& {
      const auto& list = subs[s].generators[g];
      return list[(round + 2 * s) % list.size()];
    };
    std::vector<std::vector<Task>> done(kThreads);
    run_threads_or_die([&](int t) {
      for (int i = 0; i < kIterations; ++i) {
        std::vector<Task> agenda;
        for (size_t s = 0; s < subs.size(); ++s) {
          for (size_t g = 0; g < subs[s].generators.size(); ++g)
            agenda.push_back({int(s), Task::kRandom, int(g), 0, {}});
          if (!subs[s].deterministic.empty())
            agenda.push_back({int(s), Task::kDeterministic,
                              int((t + i + round) % subs[s].deterministic.size()),
                              (t + 2 * i + round) % kVariants, {}});
          if (!subs[s].pairs.empty())
            agenda.push_back({int(s), Task::kPair, int((t + i) % subs[s].pairs.size()),
                              (t + i + round) % kVariants, {}});
        }
        // Each thread starts its agenda elsewhere, so different exports overlap.
        std::rotate(agenda.begin(), agenda.begin() + (3 * t + i) % agenda.size(), agenda.end());
        for (Task& task : agenda) {
          const Exports& e = *shared[task.subject];
          const Subject& sub = subs[task.subject];
          if (task.what == Task::kRandom) {
            task.result = kind_of(task.subject, task.index).call(e, 0);
          } else if (task.what == Task::kDeterministic) {
            task.result = sub.deterministic[task.index].call(e, task.variant);
          } else {
            const Pair& pair = sub.pairs[task.index];
            task.result = pair.setup(e, task.variant);
            task.evaluation = pair.evaluate(e);
          }
          done[t].push_back(std::move(task));
        }
      }
    });

    // Randomized calls: the multiset of each generator's results equals that
    // of as many calls in a row on the replay copy.
    std::map<std::pair<int, int>, std::vector<Result>> overlapped_results;
    for (const auto& tasks : done)
      for (const Task& task : tasks) {
        ++overlapped;
        const Subject& sub = subs[task.subject];
        if (task.what == Task::kRandom) {
          overlapped_results[{task.subject, task.index}].push_back(task.result);
        } else if (task.what == Task::kDeterministic) {
          const std::string key = std::string(sub.label) + sub.deterministic[task.index].name +
                                  std::to_string(task.variant);
          EXPECT_EQ(task.result, expected[key]) << key;
          ++checked_exact;
        } else {
          const Pair& pair = sub.pairs[task.index];
          const std::string key =
              std::string(sub.label) + pair.name + std::to_string(task.variant);
          EXPECT_EQ(task.result, expected[key]) << key;
          const auto& values = pair_values[task.subject][task.index];
          EXPECT_NE(std::find(values.begin(), values.end(), task.evaluation), values.end())
              << key << " evaluated to " << task.evaluation
              << ", which no setup of the run gives";
          ++checked_pairs;
        }
      }
    for (auto& [slot, results] : overlapped_results) {
      const Kind& kind = kind_of(slot.first, slot.second);
      std::vector<Result> sequential;
      for (size_t k = 0; k < results.size(); ++k)
        sequential.push_back(kind.call(*replay[slot.first], 0));
      std::sort(results.begin(), results.end());
      std::sort(sequential.begin(), sequential.end());
      EXPECT_EQ(results, sequential) << subs[slot.first].label << " " << kind.name;
      checked_random += int(results.size());
    }
  }
  std::printf("%d overlapped calls on %d threads: %d randomized results matched a sequential "
              "replay, %d exact, %d pair evaluations matched a setup of the run\n",
              overlapped, kThreads, checked_random, checked_exact, checked_pairs);
}

// A host integrand that calls back into the library on the driver's thread:
// the documented composition mvints_ + mvkbrv_(mvsubr_) integrates the
// trivariate normal orthant with correlations 1/2, which is 1/4.
TEST(LibraryOverlap, HostIntegrandMayCallBackIntoTheLibrary) {
  const Exports e(ormid_test::library_copy(ormid_test::kMvtPath, "callback"), "");
  ASSERT_TRUE(e.lib.loaded());
  int n = 3, nu = 0, infi[3] = {0, 0, 0}, nd = -1, status = -1;
  double corr[3] = {0.5, 0.5, 0.5}, lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0}, dl[3] = {};
  double value = -1, err = -1;
  e.mvints(&n, &nu, corr, lower, upper, dl, infi, &nd, &value, &err, &status);
  ASSERT_EQ(nd, 2);  // the integration dimension: the first variable is integrated in closed form
  int dim = nd, evals = 0, maxevl = 100000, nfun = 1;
  double abseps = 1e-5, releps = 0;
  e.mvkbrv(&dim, &evals, &maxevl, &nfun, e.mvsubr, &abseps, &releps, &err, &value,
           &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(value, 0.25, 1e-4);
}

// A nested integration would overwrite the running driver's state: from
// inside an integrand, mvkbrv_ and mvtdst_ integrate nothing and return
// status 2, and the outer integration gives exactly what it gives without
// them.
struct NestedCalls {
  int kbrv_status = -1, tdst_status = -1;
  double kbrv_error = -1, tdst_error = -1, tdst_value = -1;
};
thread_local NestedCalls t_nested;

int plain_integrand(int*, double* x, int*, double* f) {
  f[0] = x[0] * x[1];
  return 0;
}

int nesting_integrand(int* dim, double* x, int* nfun, double* f) {
  int d = 2, evals = 0, maxevl = 1000, m = 1;
  double abseps = 1e-3, releps = 0, value = -1;
  t_library->mvkbrv(&d, &evals, &maxevl, &m, plain_integrand, &abseps, &releps,
                    &t_nested.kbrv_error, &value, &t_nested.kbrv_status);
  int n = 3, nu = 0, infi[3] = {0, 0, 0};
  double corr[3] = {0.5, 0.5, 0.5}, lower[3] = {}, upper[3] = {}, dl[3] = {};
  t_library->mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &abseps, &releps,
                    &t_nested.tdst_error, &t_nested.tdst_value, &t_nested.tdst_status);
  return plain_integrand(dim, x, nfun, f);
}

TEST(LibraryOverlap, NestedIntegrationFromAnIntegrandIsRefused) {
  const Exports nesting(ormid_test::library_copy(ormid_test::kMvtPath, "nesting"), "");
  const Exports plain(ormid_test::library_copy(ormid_test::kMvtPath, "plain"), "");
  ASSERT_TRUE(nesting.lib.loaded() && plain.lib.loaded());
  auto integrate = [](const Exports& e, ormid_lattice_integrand f) {
    int dim = 2, evals = 0, maxevl = 5000, nfun = 1, status = -1;
    double abseps = 1e-4, releps = 0, err = -1, value = -1;
    t_library = &e;
    e.mvkbrv(&dim, &evals, &maxevl, &nfun, f, &abseps, &releps, &err, &value, &status);
    return Result{err, value, double(status), double(evals)};
  };
  EXPECT_EQ(integrate(nesting, nesting_integrand), integrate(plain, plain_integrand));
  EXPECT_EQ(t_nested.kbrv_status, 2);
  EXPECT_EQ(t_nested.kbrv_error, 1.0);
  EXPECT_EQ(t_nested.tdst_status, 2);
  EXPECT_EQ(t_nested.tdst_error, 1.0);
  EXPECT_EQ(t_nested.tdst_value, 0.0);
  // Outside an integrand the same library integrates again.
  EXPECT_EQ(integrate(nesting, plain_integrand), integrate(plain, plain_integrand));
}

}  // namespace
