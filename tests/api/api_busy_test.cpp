// One context used by two threads at once: the second call is refused with
// ORMID_ERR_BUSY at once and leaves the running call alone; whatever a call
// that was let in returns is the right answer. Run under ThreadSanitizer
// by the tsan workflow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "ormid/ormid.h"

namespace {

// A batch here has 24 limits on each side, row after row, and 4 * 3 / 2 = 6 packed correlations.
constexpr int kDim = 4;
constexpr int kRows = 6;

// The problems and batches built from this object point into its arrays, so it must stay in place
// and unchanged until the last call, on either thread, has returned.
struct Inputs {
  double corr[kDim * (kDim - 1) / 2];
  double lower[kRows * kDim];
  double upper[kRows * kDim];
  Inputs() {
    for (double& c : corr) c = 0.3;
    for (int i = 0; i < kRows * kDim; ++i) {
      // Lower limits run from -1.5 to -1.1 and upper ones from 0.5 to 1.1, so no interval is
      // empty. The upper pattern starts the six rows at 0, 4, 1, 5, 2 and 6, so no two rows are
      // alike and a swapped row would show.
      lower[i] = -1.5 + 0.1 * (i % 5);
      upper[i] = 0.5 + 0.1 * (i % 7);
    }
  }
  ormid_problem problem() const {
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = kDim;
    p.correlation = corr;
    // A single call reads the first row from here; a batch brings its own limits for every row.
    p.lower = lower;
    p.upper = upper;
    return p;
  }
};

struct Out {
  double value[kRows];
  double error[kRows];
  int status[kRows];
  // The batch keeps pointers to this object's arrays: copying or moving the object before the call
  // would leave the results in the old one.
  ormid_batch batch(const Inputs& in) {
    ormid_batch b;
    ormid_batch_init(&b);
    b.rows = kRows;
    b.lower = in.lower;
    b.upper = in.upper;
    b.value = value;
    b.error = error;
    b.status = status;
    return b;
  }
  // Compares bytes, not numbers within a tolerance, so even a change in the last bit of an error
  // estimate counts as a wrong result.
  bool same(const Out& o) const {
    return std::memcmp(value, o.value, sizeof value) == 0 &&
           std::memcmp(error, o.error, sizeof error) == 0 &&
           std::memcmp(status, o.status, sizeof status) == 0;
  }
};

// The reference and the batches compared with it all take these options, since another point
// budget could change the bits.
ormid_options small_options() {
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = 20000;
  o.threads = 2;
  return o;
}

// Runs the batch undisturbed on a fresh context. The comparison holds only if the caller's own
// context has the same seed.
Out reference(const Inputs& in, uint64_t seed) {
  ormid_context* c = ormid_context_create(seed, nullptr);
  Out out;
  const ormid_problem p = in.problem();
  const ormid_batch b = out.batch(in);
  const ormid_options o = small_options();
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_OK);
  ormid_context_free(c);
  return out;
}

// Holds the batch open from its progress callback until the other thread
// has made all its tries.
struct Gate {
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
};

// The callback blocks inside the library's call, so the context stays busy for as long as it
// waits. Calls after the release fall straight through, and returning 0 lets the batch run to its
// normal end.
int hold_open(void* user, int64_t, int64_t) {
  Gate& g = *static_cast<Gate*>(user);
  // Must come before the wait: the constructor of HeldBatch spins on this flag, and the release is
  // given only after that constructor has returned.
  g.inside = true;
  while (!g.release) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return 0;
}

// A batch on another thread, held open inside the context until released;
// its result must be the batch's result without the hold.
struct HeldBatch {
  Gate gate;
  Out running;
  int code = -1;
  std::thread thread;
  // The thread keeps references to this object, the problem and the inputs, so all three must
  // outlive it. Returns only once the callback has been entered, when the context is certainly in
  // use.
  HeldBatch(ormid_context* c, const ormid_problem& p, const Inputs& in) {
    thread = std::thread([this, c, &p, &in] {
      const ormid_batch b = running.batch(in);
      ormid_options o = small_options();
      o.progress = hold_open;
      o.progress_user = &gate;
      // A short interval, because the constructor waits for the first progress report.
      o.progress_interval = 0.001;
      code = ormid_probability_batch(c, &p, &b, &o);
    });
    while (!gate.inside) std::this_thread::yield();
  }
  // Must run before the object is destroyed, as destroying a joinable std::thread ends the
  // process. The gate opens before the join, or both threads would wait for each other; the
  // results are plain fields and are read only after the join.
  void release_and_expect(const Out& expected) {
    gate.release = true;
    thread.join();
    EXPECT_EQ(code, ORMID_OK);
    EXPECT_TRUE(running.same(expected));
  }
};

TEST(Busy, EveryCallOnARunningContextIsRefusedAndTheRunningOneIsRight) {
  const Inputs in;
  const Out expected = reference(in, 7);
  ormid_context* c = ormid_context_create(7, nullptr);
  const ormid_problem p = in.problem();
  // From here to the release the checks are EXPECT, not ASSERT: an early return would destroy the
  // running thread.
  HeldBatch first(c, p, in);

  const ormid_options o = small_options();
  int refused = 0;
  constexpr int kTries = 50;
  for (int k = 0; k < kTries; ++k) {
    Out other;
    const ormid_batch b = other.batch(in);
    // Each try makes four calls and counts those refused, so 50 tries must give 200.
    refused += ormid_probability_batch(c, &p, &b, &o) == ORMID_ERR_BUSY;
    ormid_result r;
    ormid_result_init(&r);
    refused += ormid_probability(c, &p, &o, &r) == ORMID_ERR_BUSY;
    ormid_quantile_result q;
    ormid_quantile_result_init(&q);
    refused += ormid_quantile(c, &p, 0.5, ORMID_TAIL_LOWER, 0, &o, &q) == ORMID_ERR_BUSY;
    refused += ormid_context_reseed(c, 99) == ORMID_ERR_BUSY;
    // Still 7, so the refused reseed to 99 did not take effect halfway.
    EXPECT_EQ(ormid_context_seed(c), 7u);
  }
  first.release_and_expect(expected);
  EXPECT_EQ(refused, 4 * kTries);
  // Free again: the next call is let in and right.
  Out after;
  // The same bits from a context that has already run one batch: neither that batch nor the
  // refused calls moved the streams a batch draws from.
  const ormid_batch b = after.batch(in);
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_OK);
  EXPECT_TRUE(after.same(expected));
  ormid_context_free(c);
}

// Every other function that takes a context, refused the same way while a
// batch holds it; what the running batch returns is unchanged.
TEST(Busy, GradientsLogFormsAndSamplesAreRefusedWhileABatchRuns) {
  const Inputs in;
  const Out expected = reference(in, 5);
  ormid_context* c = ormid_context_create(5, nullptr);
  const ormid_problem p = in.problem();
  HeldBatch first(c, p, in);

  const ormid_options o = small_options();
  // Sized for the batches of 6 rows; the single calls fill only the start. One buffer serves
  // several outputs of a call because no derivative is ever looked at.
  double d[kRows * kDim], dc[kRows * kDim * kDim], e[kRows * kDim], ec[kRows * kDim * kDim];
  double log_value[kRows], log_error[kRows], draws[3 * kDim];
  int status[kRows];
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  // The closures run twice, first while the context is held and again after the release, so each
  // sets up its own result structure.
  const std::vector<Case> cases = {
      {"log probability",
       [&] {
         ormid_log_result r;
         ormid_log_result_init(&r);
         return ormid_log_probability(c, &p, &o, &r);
       }},
      {"log probability batch",
       [&] {
         ormid_log_batch b;
         ormid_log_batch_init(&b);
         b.rows = kRows;
         b.lower = in.lower;
         b.upper = in.upper;
         b.log_value = log_value;
         b.log_error = log_error;
         b.status = status;
         return ormid_log_probability_batch(c, &p, &b, &o);
       }},
      {"gradient",
       [&] {
         ormid_log_result r;
         ormid_log_result_init(&r);
         // A marker other than the context's seed 5, so that a 5 found afterwards can only have
         // been written by the call.
         r.seed = 123;
         const int code = ormid_log_probability_gradient(c, &p, &o, &r, d, d, d, dc);
         // Checked for a refusal only, since the same closure is let in later and may then report
         // the seed.
         if (code == ORMID_ERR_BUSY) {
           EXPECT_NE(r.seed, 5u) << "a refused call reports no seed";
         }
         return code;
       }},
      {"gradient with errors",
       [&] {
         ormid_log_result r;
         ormid_log_result_init(&r);
         return ormid_log_probability_gradient_errors(c, &p, &o, &r, d, d, d, dc, e, e, e, ec);
       }},
      {"gradient batch",
       [&] {
         ormid_gradient_batch b;
         ormid_gradient_batch_init(&b);
         b.rows = kRows;
         b.lower = in.lower;
         b.upper = in.upper;
         b.log_value = log_value;
         b.status = status;
         b.d_upper = d;
         return ormid_log_probability_gradient_batch(c, &p, &b, &o);
       }},
      {"truncated sample",
       [&] {
         ormid_sample_info info;
         ormid_sample_info_init(&info);
         const int code = ormid_truncated_sample(c, &p, 3, draws, &info);
         if (code == ORMID_ERR_BUSY) {
           EXPECT_EQ(info.count, 0);
         }
         return code;
       }},
  };
  for (const Case& k : cases) {
    for (int t = 0; t < 10; ++t) EXPECT_EQ(k.call(), ORMID_ERR_BUSY) << k.name;
    EXPECT_EQ(ormid_context_seed(c), 5u) << k.name;
  }
  first.release_and_expect(expected);
  // Free again: each of them is let in.
  for (const Case& k : cases) EXPECT_NE(k.call(), ORMID_ERR_BUSY) << k.name;
  ormid_context_free(c);
}

// Nothing holds the context here, so how many calls are refused depends on scheduling. The test
// therefore checks only what holds for any interleaving.
TEST(Busy, TwoThreadsRacingOnOneContextNeverGetAWrongResult) {
  const Inputs in;
  const Out expected = reference(in, 11);
  ormid_context* c = ormid_context_create(11, nullptr);
  const ormid_problem p = in.problem();
  std::atomic<int> admitted{0}, refused{0}, wrong{0}, other{0};
  auto hammer = [&] {
    const ormid_options o = small_options();
    for (int k = 0; k < 40; ++k) {
      // Outputs and options belong to the thread; the context is the one library object both
      // threads work on.
      Out out;
      const ormid_batch b = out.batch(in);
      const int code = ormid_probability_batch(c, &p, &b, &o);
      if (code == ORMID_OK) {
        ++admitted;
        // Only an admitted call is compared, as a refused one may leave these arrays unset.
        if (!out.same(expected)) ++wrong;
      } else if (code == ORMID_ERR_BUSY) {
        ++refused;
      } else {
        ++other;
      }
    }
  };
  std::thread a(hammer), b(hammer);
  a.join();
  b.join();
  ormid_context_free(c);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(other.load(), 0);
  EXPECT_GT(admitted.load(), 0);
  // Two threads of 40 calls each, every one either admitted or refused.
  EXPECT_EQ(admitted + refused, 80);
}

}  // namespace
