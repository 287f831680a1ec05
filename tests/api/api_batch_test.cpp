// Batches are deterministic: row r depends only on (seed, r, its inputs),
// whatever the thread count, the chunking into calls or the order in which
// rows finish. Progress, cancellation and rows with invalid input.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "ormid/ormid.h"

namespace {

// Runs ormid_probability_batch over the same rows in different ways and requires bit-identical
// results. Rows generates reproducible inputs, shared_problem and run_chunk point the C structs
// into its vectors, and run takes one context through all rows, whole or in chunks, and returns an
// Output for same_bits to compare. The structs hold bare pointers, so Rows and Output must outlive
// the calls. Tests that need a progress callback, cancellation or other options call run_chunk
// directly.
struct Rows {
  int n;
  int64_t rows;
  std::vector<double> lower, upper, mean, corr;
  Rows(int dim, int64_t count) : n(dim), rows(count) {
    for (int64_t r = 0; r < rows; ++r) {
      for (int i = 0; i < n; ++i) {
        // Lower limits stay within -2.0 to -1.5 and upper ones within 0.3 to 1.5, so no generated
        // rectangle is empty.
        lower.push_back(-2.0 + 0.05 * ((r + i) % 11));
        upper.push_back(0.3 + 0.1 * ((r * 3 + i) % 13));
        mean.push_back(0.01 * ((r + 2 * i) % 7));
      }
    }
    // The strict lower triangle packed row by row, n(n-1)/2 numbers. For n = 3 the entries (1,0),
    // (2,0), (2,1) are 0.25, 1/6, 0.25.
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(0.5 / (1 + i - j));
  }
};

struct Output {
  std::vector<double> value, error;
  std::vector<int> status;
  std::vector<int64_t> evaluations;
  int code = -1;
  explicit Output(int64_t rows) : value(rows), error(rows), status(rows), evaluations(rows) {}
};

// Keeps a pointer into r.corr, so that vector must not be resized while the problem is in use.
// Limits and means come with the batch instead.
ormid_problem shared_problem(const Rows& r, int method, double df) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = r.n;
  p.method = method;
  p.correlation = r.corr.data();
  p.df = df;
  return p;
}

// Rows [first, first + count) of r as one call with row_offset first.
void run_chunk(ormid_context* c, const ormid_problem& p, const Rows& r, int64_t first,
               int64_t count, const ormid_options& o, Output& out) {
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = count;
  // The array pointers below already start at row first, so only this offset tells the library a
  // row's index in r. Without it, row 7 computed at the head of a second chunk would pass for row
  // 0.
  b.row_offset = first;
  b.lower = r.lower.data() + first * r.n;
  b.upper = r.upper.data() + first * r.n;
  b.mean = r.mean.data() + first * r.n;
  b.value = out.value.data() + first;
  b.error = out.error.data() + first;
  b.status = out.status.data() + first;
  b.evaluations = out.evaluations.data() + first;
  out.code = ormid_probability_batch(c, &p, &b, &o);
}

// A chunk of 0 means one call for all rows. The chunks share one context, so a result that
// depended on earlier calls would show up as a difference. The code returned is that of the last
// chunk.
Output run(uint64_t seed, const ormid_problem& p, const Rows& r, int threads, int64_t chunk = 0) {
  ormid_context* c = ormid_context_create(seed, nullptr);
  ormid_options o;
  ormid_options_init(&o);
  o.threads = threads;
  o.maxpts = 20000;
  Output out(r.rows);
  if (chunk == 0) chunk = r.rows;
  // The last chunk is trimmed to the rows left: 23 rows in chunks of 7 give calls of 7, 7, 7 and
  // 2.
  for (int64_t first = 0; first < r.rows; first += chunk)
    run_chunk(c, p, r, first, std::min(chunk, r.rows - first), o, out);
  ormid_context_free(c);
  return out;
}

bool same_bits(const Output& a, const Output& b) {
  return std::memcmp(a.value.data(), b.value.data(), a.value.size() * sizeof(double)) == 0 &&
         std::memcmp(a.error.data(), b.error.data(), a.error.size() * sizeof(double)) == 0 &&
         a.status == b.status && a.evaluations == b.evaluations;
}

struct MethodCase {
  int method;
  double df;
};

TEST(Batch, IdenticalOnAnyThreadCountChunkingAndSequentialLoop) {
  const Rows rows(5, 23);
  for (const MethodCase m : {MethodCase{ORMID_LATTICE, 0}, MethodCase{ORMID_LATTICE, 5},
                             MethodCase{ORMID_CRUDE, 4}, MethodCase{ORMID_KOROBOV, 4},
                             MethodCase{ORMID_SUBREGION, 4}, MethodCase{ORMID_SPHERICAL, 4}}) {
    for (const uint64_t seed : {0ull, 0x9e3779b97f4a7c15ull}) {
      const ormid_problem p = shared_problem(rows, m.method, m.df);
      const Output one = run(seed, p, rows, 1);
      ASSERT_EQ(one.code, ORMID_OK);
      // Without this check, outputs left at zero by every run would also count as identical.
      for (int64_t i = 0; i < rows.rows; ++i) {
        EXPECT_GT(one.value[i], 0.0);
        EXPECT_LT(one.value[i], 1.0);
      }
      for (const int threads : {2, 3, 8}) {
        EXPECT_TRUE(same_bits(one, run(seed, p, rows, threads)))
            << "method " << m.method << " seed " << seed << " threads " << threads;
      }
      // One call per row (a sequential loop) and uneven chunks.
      EXPECT_TRUE(same_bits(one, run(seed, p, rows, 1, 1))) << "method " << m.method;
      EXPECT_TRUE(same_bits(one, run(seed, p, rows, 3, 7))) << "method " << m.method;
    }
  }
}

TEST(Batch, StreamsDifferBetweenRowsAndSeeds) {
  // The same rectangle in every row: the randomized estimates differ from
  // row to row and from seed to seed, and agree within their errors.
  Rows rows(5, 6);
  // Copies row 0 over the other rows, leaving the row index as the only thing that can tell them
  // apart.
  for (int64_t r = 1; r < rows.rows; ++r)
    for (int i = 0; i < rows.n; ++i) {
      rows.lower[r * rows.n + i] = rows.lower[i];
      rows.upper[r * rows.n + i] = rows.upper[i];
      rows.mean[r * rows.n + i] = rows.mean[i];
    }
  const ormid_problem p = shared_problem(rows, ORMID_LATTICE, 0);
  const Output a = run(3, p, rows, 2);
  const Output b = run(4, p, rows, 2);
  for (int64_t r = 0; r < rows.rows; ++r) {
    if (r > 0) {
      EXPECT_NE(a.value[r], a.value[0]);
    }
    EXPECT_NE(a.value[r], b.value[r]);
    // Both estimates carry their own error, so the tolerance is the sum of the two.
    EXPECT_NEAR(a.value[r], a.value[0], a.error[r] + a.error[0]);
  }
}

TEST(Batch, AllThreadsOfTheMachineGiveTheSameResults) {
  const Rows rows(10, 24);
  const ormid_problem p = shared_problem(rows, ORMID_LATTICE, 0);
  EXPECT_TRUE(same_bits(run(11, p, rows, 1), run(11, p, rows, 0)));
}

// Atomic members let the callback run on a thread other than the test's. last starts at -1 so that
// a first report of 0 rows is not taken for a step back, and a cancel_at_call of -1 never matches
// a call number.
struct Progress {
  std::atomic<int> calls{0};
  std::atomic<int64_t> last{-1};
  std::atomic<bool> monotone{true};
  int cancel_at_call = -1;
};

int on_progress(void* user, int64_t done, int64_t total) {
  Progress& p = *static_cast<Progress*>(user);
  // Repeating the same count is allowed; only a drop or a count above the total fails.
  if (done < p.last.load() || done > total) p.monotone = false;
  p.last = done;
  // The old value is taken, so calls are numbered from 0 and cancel_at_call = 0 cancels at the
  // first report.
  const int call = p.calls++;
  return call == p.cancel_at_call ? 1 : 0;
}

// Options that report to `progress` every millisecond.
ormid_options reporting(int threads, Progress& progress) {
  ormid_options o;
  ormid_options_init(&o);
  o.threads = threads;
  o.progress = on_progress;
  o.progress_user = &progress;
  o.progress_interval = 0.001;
  return o;
}

TEST(Batch, ProgressReportsRowsDoneAndEndsWithTheTotal) {
  const Rows rows(8, 60);
  const ormid_problem p = shared_problem(rows, ORMID_LATTICE, 3);
  ormid_context* c = ormid_context_create(5, nullptr);
  Progress progress;
  ormid_options o = reporting(3, progress);
  // Must equal the budget set in run, or the comparison with the plain run below would not be
  // between equal work.
  o.maxpts = 20000;
  Output out(rows.rows);
  run_chunk(c, p, rows, 0, rows.rows, o, out);
  EXPECT_EQ(out.code, ORMID_OK);
  EXPECT_GE(progress.calls.load(), 1);
  EXPECT_TRUE(progress.monotone.load());
  EXPECT_EQ(progress.last.load(), rows.rows);
  ormid_context_free(c);
  const Output plain = run(5, p, rows, 1);
  EXPECT_TRUE(same_bits(out, plain));
}

TEST(Batch, CancelKeepsRowsDoneAndMarksTheRestNotComputed) {
  // Many rows of high dimension with a tight tolerance keep the batch busy well past the first
  // report, so that rows are left to cancel.
  const Rows rows(12, 4000);
  const ormid_problem p = shared_problem(rows, ORMID_LATTICE, 0);
  ormid_context* c = ormid_context_create(8, nullptr);
  Progress progress;
  progress.cancel_at_call = 0;
  ormid_options o = reporting(2, progress);
  o.abseps = 1e-5;
  Output out(rows.rows);
  run_chunk(c, p, rows, 0, rows.rows, o, out);
  ormid_context_free(c);
  EXPECT_EQ(out.code, ORMID_ERR_CANCELLED);
  int64_t done = 0;
  int64_t not_computed = 0;
  for (int64_t r = 0; r < rows.rows; ++r) {
    if (out.status[r] == ORMID_STATUS_NOT_COMPUTED) {
      ++not_computed;
      EXPECT_TRUE(std::isnan(out.value[r]));
    } else {
      ++done;
      EXPECT_TRUE(out.status[r] == ORMID_STATUS_MET || out.status[r] == ORMID_STATUS_BUDGET);
    }
  }
  EXPECT_GT(not_computed, 0);
  EXPECT_EQ(done + not_computed, rows.rows);
  // The rows done are exactly the uncancelled results of the same rows.
  if (done > 0 && done < 200) {
    Output whole(done);
    ormid_context* d = ormid_context_create(8, nullptr);
    // Not done through run, whose maxpts of 20000 would differ from the default budget of the
    // cancelled batch.
    ormid_options plain;
    ormid_options_init(&plain);
    plain.threads = 1;
    plain.abseps = 1e-5;
    run_chunk(d, p, rows, 0, done, plain, whole);
    ormid_context_free(d);
    for (int64_t r = 0; r < done; ++r)
      if (out.status[r] != ORMID_STATUS_NOT_COMPUTED) {
        EXPECT_EQ(out.value[r], whole.value[r]);
      }
  }
}

TEST(Batch, InvalidRowsAreMarkedAndTheOthersComputed) {
  Rows rows(4, 9);
  const ormid_problem p = shared_problem(rows, ORMID_LATTICE, 0);
  const Output clean = run(2, p, rows, 3);
  // Flat indices are row * 4 + variable, so this is variable 1 of row 5. Only elements change, so
  // the correlation pointer in p stays valid.
  rows.lower[5 * rows.n + 1] = std::nan("");
  rows.mean[2 * rows.n + 3] = HUGE_VAL;
  rows.lower[7 * rows.n] = 3.0;  // above its upper limit: an empty rectangle
  const Output dirty = run(2, p, rows, 3);
  EXPECT_EQ(dirty.code, ORMID_ERR_MEAN);  // the first invalid row is row 2
  for (int64_t r = 0; r < rows.rows; ++r) {
    if (r == 2 || r == 5) {
      EXPECT_EQ(dirty.status[r], ORMID_STATUS_INVALID_ROW);
      EXPECT_TRUE(std::isnan(dirty.value[r]));
    } else if (r == 7) {
      EXPECT_EQ(dirty.value[r], 0.0);
      EXPECT_EQ(dirty.error[r], 0.0);
      EXPECT_EQ(dirty.status[r], ORMID_STATUS_MET);
    } else {
      // A bad row must not shift or disturb the results of its neighbours.
      EXPECT_EQ(dirty.value[r], clean.value[r]) << r;
    }
  }
}

TEST(Batch, SharedErrorsWriteNothing) {
  const Rows rows(3, 4);
  ormid_problem p = shared_problem(rows, ORMID_CRUDE, 0);  // the classic methods need df >= 1
  ormid_context* c = ormid_context_create(0, nullptr);
  ormid_options o;
  ormid_options_init(&o);
  Output out(rows.rows);
  // No probability is negative, so any write to the array would show.
  out.value.assign(rows.rows, -7.0);
  run_chunk(c, p, rows, 0, rows.rows, o, out);
  EXPECT_EQ(out.code, ORMID_ERR_DEGREES_OF_FREEDOM);
  for (const double v : out.value) EXPECT_EQ(v, -7.0);
  // Makes the problem itself valid, so the errors below come from the batch or the options.
  p.df = 3;
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = -1;
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_ERR_ROWS);
  b.rows = 2;
  // Two rows from this offset would need a row index past INT64_MAX.
  b.row_offset = INT64_MAX;
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_ERR_ROWS);
  b.row_offset = 0;
  // The arrays of b were never set. With rows to compute that is an error; with 0 rows, just
  // below, it is accepted.
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_ERR_NULL_ARGUMENT);
  b.rows = 0;
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_OK);
  o.threads = 1025;
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_ERR_OPTIONS);
  ormid_context_free(c);
}

}  // namespace
