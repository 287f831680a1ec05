// Cancelling reaches a row that is running: batches, single calls and
// quantiles stop promptly at the largest budget with every method, the
// rows they stopped are not computed, and a callback that never cancels
// changes no result. Shared-input errors write nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ormid/ormid.h"

namespace {

using Clock = std::chrono::steady_clock;

// 2^31 - 1. Combined with the zero tolerance set in endless(), it keeps a call running until the
// callback stops it.
constexpr int64_t kLargestBudget = 2147483647;

// Clock is steady, so a change of the system time cannot make an interval negative or stretch a
// latency.
double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Cancels once `after` seconds have passed since `start`; remembers when.
struct Canceller {
  // Taken when the object is constructed, not when the library call starts, so whatever runs in
  // between (creating the context, for one) counts towards `after` and towards the first gap.
  // Construct the Canceller just before the call it watches.
  Clock::time_point start = Clock::now();
  double after = 0.02;
  bool cancelled = false;
  // Holds the clock's epoch until a cancel happens. A latency computed from it means something
  // only if `cancelled` is true, so the tests check that flag as well.
  Clock::time_point when;
  int calls = 0;
  // -1 is below every count from 0 up, so a first report of 0 does not clear `monotone`.
  int64_t last_done = -1;
  int64_t last_total = -1;
  bool monotone = true;
  // Members are initialised in the order they are declared, so `start` has to stay above this
  // line.
  Clock::time_point previous = start;
  double largest_gap = 0;  // seconds between two calls (or the start and the first)
};

// Keeps the longest silence between callbacks, in seconds. The stretch from the last callback to
// the return of the call is not in it; the latency measured by the tests covers that part.
void note_call(Canceller& c) {
  const Clock::time_point t = Clock::now();
  const double gap = std::chrono::duration<double>(t - c.previous).count();
  if (gap > c.largest_gap) c.largest_gap = gap;
  c.previous = t;
}

// What every report records: its time, its count and the counts reported.
void note_report(Canceller& c, int64_t done, int64_t total) {
  note_call(c);
  ++c.calls;
  // Equal counts are allowed, since a long row can report the same count many times. The flag is
  // never set back to true, and the comparison must come before last_done is overwritten.
  if (done < c.last_done) c.monotone = false;
  c.last_done = done;
  c.last_total = total;
}

// Progress callback that asks for a stop by returning nonzero. `user` must point to a live
// Canceller, the one endless() stores in progress_user.
int cancel_later(void* user, int64_t done, int64_t total) {
  Canceller& c = *static_cast<Canceller*>(user);
  note_report(c, done, total);
  // Further calls after the first request keep answering 1 but leave `when` alone, so the latency
  // runs from the first request and not from the last repeat.
  if (c.cancelled) return 1;
  if (seconds_since(c.start) < c.after) return 0;
  c.cancelled = true;
  c.when = Clock::now();
  return 1;
}

// Records the same data as cancel_later but lets the call finish, so a test can inspect the last
// count and the order of the counts.
int never_cancel(void* user, int64_t done, int64_t total) {
  note_report(*static_cast<Canceller*>(user), done, total);
  return 0;
}

// One method with its degrees of freedom; `name` only labels messages and printed latencies.
struct MethodCase {
  const char* name;
  int method;
  double df;
};

// The lattice method appears three times, with df 0 for the normal case, an integer df and a
// fractional one. Most tests loop over this table, so a row added here is run with a cancel, with
// a quantile and at the method's largest dimension.
const MethodCase kMethods[] = {{"lattice normal", ORMID_LATTICE, 0},
                               {"lattice t", ORMID_LATTICE, 5},
                               {"lattice real t", ORMID_LATTICE, 5.5},
                               {"crude", ORMID_CRUDE, 5},
                               {"korobov", ORMID_KOROBOV, 5},
                               {"subregion", ORMID_SUBREGION, 5},
                               {"spherical", ORMID_SPHERICAL, 5}};

// Owns the arrays of an equicorrelated problem on the box [-1, 1]^n, with correlation 0.5 between
// each pair.
struct Problem {
  int n;
  std::vector<double> lower, upper, corr;
  explicit Problem(int dim) : n(dim), lower(dim, -1.0), upper(dim, 1.0) {
    // Fills the strict lower triangle row by row without the diagonal, n(n-1)/2 entries: 10 for n
    // = 5, 4950 for n = 100, and none for n = 1.
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(0.5);
  }
  // The returned struct only points into this object's vectors, so the Problem must outlive every
  // call that uses it. Calling this on a temporary would leave dangling pointers.
  ormid_problem shared(int method, double df) const {
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = n;
    p.method = method;
    p.df = df;
    p.correlation = corr.data();
    p.lower = lower.data();
    p.upper = upper.data();
    return p;
  }
};

// The largest budget with no tolerance: only a cancel ends these calls.
ormid_options endless(ormid_progress_callback f, Canceller& c, int threads = 4) {
  // The options keep the address of `c`, so the Canceller must live until the call returns. releps
  // stays at its initial value; the gradient tests, whose easy rows must finish while the hard
  // ones run on, set it themselves.
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = kLargestBudget;
  o.abseps = 0;
  o.threads = threads;
  o.progress = f;
  o.progress_user = &c;
  o.progress_interval = 0.005;
  return o;
}

// Latencies are printed for the record; the bound asserted is generous so
// that a loaded machine stays green.
constexpr double kGenerousSeconds = 5.0;

// A batch of `rows` copies of prob's rectangle that only a cancel ends,
// cancelled once it runs: it returns ORMID_ERR_CANCELLED within the
// generous bound and every row is not computed. Returns the latency.
double expect_batch_cancelled(const Problem& prob, const ormid_problem& p, int rows, int threads,
                              uint64_t seed, const std::string& what) {
  // Rows are stored one after another, n values each: 6 rows of 5 variables give 30 lower and 30
  // upper bounds.
  std::vector<double> lower, upper;
  for (int r = 0; r < rows; ++r) {
    lower.insert(lower.end(), prob.lower.begin(), prob.lower.end());
    upper.insert(upper.end(), prob.upper.begin(), prob.upper.end());
  }
  ormid_context* c = ormid_context_create(seed, nullptr);
  // 7 is a marker that no cancelled row may keep: an output the library failed to write would fail
  // the NaN and status checks below.
  std::vector<double> value(rows, 7.0), error(rows, 7.0);
  std::vector<int> status(rows, 7);
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = rows;
  b.lower = lower.data();
  b.upper = upper.data();
  b.value = value.data();
  b.error = error.data();
  b.status = status.data();
  Canceller cancel;
  const ormid_options o = endless(cancel_later, cancel, threads);
  const int code = ormid_probability_batch(c, &p, &b, &o);
  // Read before the context is freed, so that the time to free it is not counted as latency.
  const double latency = seconds_since(cancel.when);
  ormid_context_free(c);
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in a
  // function that returns a double.
  EXPECT_TRUE(cancel.cancelled) << what;
  EXPECT_EQ(code, ORMID_ERR_CANCELLED) << what;
  EXPECT_LT(latency, kGenerousSeconds) << what;
  // No row can finish under these options, so rows that were running and rows that had not started
  // must look the same to the caller.
  for (int r = 0; r < rows; ++r) {
    EXPECT_EQ(status[r], ORMID_STATUS_NOT_COMPUTED) << what << " row " << r;
    EXPECT_TRUE(std::isnan(value[r]) && std::isnan(error[r])) << what << " row " << r;
  }
  return latency;
}

// One call of ormid_probability that only a cancel ends, cancelled once
// it has run cancel.after seconds: it returns ORMID_ERR_CANCELLED within
// the generous bound. Returns the result and the latency.
struct CancelledCall {
  ormid_result result;
  // Seconds from the callback's first request to stop until the call returned.
  double latency;
};

// The caller owns `cancel`: it can set `after` beforehand and read the gaps and counts afterwards.
// Its clock has been running since it was constructed.
CancelledCall expect_call_cancelled(const ormid_problem& p, uint64_t seed, Canceller& cancel,
                                    const std::string& what) {
  ormid_context* c = ormid_context_create(seed, nullptr);
  const ormid_options o = endless(cancel_later, cancel);
  ormid_result r;
  ormid_result_init(&r);
  const int code = ormid_probability(c, &p, &o, &r);
  const double latency = seconds_since(cancel.when);
  ormid_context_free(c);
  EXPECT_TRUE(cancel.cancelled) << what;
  EXPECT_EQ(code, ORMID_ERR_CANCELLED) << what;
  EXPECT_LT(latency, kGenerousSeconds) << what;
  return {r, latency};
}

TEST(Interrupt, BatchCancelStopsRunningRowsOfEveryMethod) {
  const Problem prob(5);
  // Four threads: workers run the rows while the calling thread reports;
  // one thread: the calling thread runs them and reports from inside.
  for (const int threads : {4, 1})
    for (const MethodCase& m : kMethods) {
      // Six rows are more than either thread count, and each method runs once with four threads
      // and once with one.
      const double latency =
          expect_batch_cancelled(prob, prob.shared(m.method, m.df), 6, threads, 1, m.name);
      std::printf("batch cancel latency, %d threads, %s: %.2f ms\n", threads, m.name,
                  1e3 * latency);
    }
}

TEST(Interrupt, SingleCallReachesTheCallbackAndStops) {
  const Problem prob(5);
  for (const MethodCase& m : kMethods) {
    Canceller cancel;
    const CancelledCall call =
        expect_call_cancelled(prob.shared(m.method, m.df), 2, cancel, m.name);
    const ormid_result& r = call.result;
    std::printf("single call cancel latency, %s: %.2f ms (largest gap between reports %.2f ms)\n",
                m.name, 1e3 * call.latency, 1e3 * cancel.largest_gap);
    EXPECT_EQ(r.status, ORMID_STATUS_NOT_COMPUTED) << m.name;
    EXPECT_TRUE(std::isnan(r.value) && std::isnan(r.error)) << m.name;
    // A single call counts as one unit of work. Stopped before its end, it must last have reported
    // 0 of 1.
    EXPECT_EQ(cancel.last_done, 0) << m.name;
    EXPECT_EQ(cancel.last_total, 1) << m.name;
  }
}

TEST(Interrupt, SingleCallStopsAtEachMethodsLargestDimension) {
  // The costliest steps between two checks: a block of points in 100
  // dimensions, a subregion rule application in 19 (2^19 and more points),
  // a spherical-radial integrand value in 50.
  for (const MethodCase& m : kMethods) {
    // The library supplies the limit for each method, so this test follows a change of the limit.
    // The arrays are built before the Canceller, which keeps their cost out of its clock.
    const Problem prob(ormid_method_max_dimension(m.method));
    Canceller cancel;
    // Must be set before the call; cancel_later compares the elapsed time with it at each report.
    cancel.after = 0.05;
    const CancelledCall call =
        expect_call_cancelled(prob.shared(m.method, m.df), 6, cancel, m.name);
    std::printf("single call cancel latency, %s, n = %d: %.2f ms (largest gap between "
                "reports %.2f ms)\n", m.name, prob.n, 1e3 * call.latency,
                1e3 * cancel.largest_gap);
  }
}

// ORMID_TILTED is not in kMethods, so the loops over that table do not reach it. Here it gets the
// batch check with both thread counts and the single-call check, each for df 0 and df 5.
TEST(Interrupt, TiltedMethodStopsInBatchesAndSingleCalls) {
  const Problem prob(5);
  for (const double df : {0.0, 5.0}) {
    for (const int threads : {4, 1}) {
      const double latency = expect_batch_cancelled(prob, prob.shared(ORMID_TILTED, df), 3,
                                                    threads, 8, "tilted df " + std::to_string(df));
      std::printf("tilted batch cancel latency, df %g, %d threads: %.2f ms\n", df, threads,
                  1e3 * latency);
    }
    // The costliest block of points: 100 variables.
    const Problem wide(100);
    Canceller cancel;
    cancel.after = 0.05;
    const CancelledCall call = expect_call_cancelled(wide.shared(ORMID_TILTED, df), 9, cancel,
                                                     "tilted df " + std::to_string(df));
    const ormid_result& r = call.result;
    std::printf("tilted single call cancel latency, df %g, n = 100: %.2f ms (largest gap "
                "between reports %.2f ms)\n", df, 1e3 * call.latency, 1e3 * cancel.largest_gap);
    EXPECT_TRUE(std::isnan(r.value) && r.status == ORMID_STATUS_NOT_COMPUTED) << df;
  }
}

// Gradient rows: one variable bounded (answered at once, no integration)
// or five bounded with a relative tolerance no method reaches (only a
// cancel ends them).
struct GradientRows {
  static constexpr int kN = 5;
  static constexpr int kRows = 5;
  // Rows 2 and 4 are hard. With easy rows before, between and after them, a cancelled batch can
  // hold finished, stopped and unstarted rows at once.
  static constexpr bool kHard[kRows] = {false, false, true, false, true};
  std::vector<double> lower, upper, corr;
  std::vector<int> codes;
  GradientRows() {
    for (int i = 1; i < kN; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(0.5);
    for (int r = 0; r < kRows; ++r)
      for (int i = 0; i < kN; ++i) {
        // The box widens with the row, from [-1, 1] in row 0 to [-1.4, 1.2] in row 4, so no two
        // rows have the same input and an answer stored in the wrong row can be noticed.
        lower.push_back(-1.0 - 0.1 * r);
        upper.push_back(1.0 + 0.05 * r);
        // Code 2 bounds all five variables of a hard row. An easy row gives code 0 to its first
        // variable and -1 to the other four, which leaves just the first one bounded.
        codes.push_back(kHard[r] ? 2 : (i == 0 ? 0 : -1));
      }
  }
  // Carries only what the rows share. The bounds and their codes come from the batch, and the
  // struct points into `corr`, so this object must outlive the call.
  ormid_problem problem() const {
    ormid_problem p;
    ormid_problem_init(&p);
    p.dimension = kN;
    p.correlation = corr.data();
    return p;
  }
};

// Owns the output arrays of a gradient batch: per row one log value, one log error and one status,
// n derivatives for each side and an n by n block for d_cov. All start at 7, so an entry left
// unwritten is neither NaN nor a valid status.
struct GradientOut {
  std::vector<double> log_value, log_error, d_lower, d_upper, d_cov;
  std::vector<int> status;
  explicit GradientOut(int rows, int n)
      : log_value(rows, 7.0), log_error(rows, 7.0), d_lower(rows * n, 7.0),
        d_upper(rows * n, 7.0), d_cov(rows * n * n, 7.0), status(rows, 7) {}
  // Describes `rows` rows of `in` starting at `first`, while the outputs always start at row 0 of
  // this object. With first = 3 and rows = 1, the bounds start at element 15 and the answer lands
  // in row 0. Both objects must outlive the batch.
  ormid_gradient_batch batch(const GradientRows& in, int64_t first, int64_t rows) {
    const int n = GradientRows::kN;
    ormid_gradient_batch b;
    ormid_gradient_batch_init(&b);
    b.rows = rows;
    // Tells the library the row's position in the full batch, so a row run alone is submitted
    // under its own index and not as row 0. The bitwise comparison in the gradient test depends on
    // it.
    b.row_offset = first;
    b.lower = in.lower.data() + first * n;
    b.upper = in.upper.data() + first * n;
    b.infinity = in.codes.data() + first * n;
    b.log_value = log_value.data();
    b.log_error = log_error.data();
    b.status = status.data();
    b.d_lower = d_lower.data();
    b.d_upper = d_upper.data();
    b.d_cov = d_cov.data();
    return b;
  }
  // Row r of this output against row 0 of `one`, to the bit.
  bool same_row(int r, const GradientOut& one) const {
    // memcmp is stricter than ==: it tells 0.0 from -0.0, and it accepts two NaNs with equal bits,
    // which == would reject.
    const int n = GradientRows::kN;
    return std::memcmp(&log_value[r], &one.log_value[0], sizeof(double)) == 0 &&
           std::memcmp(&log_error[r], &one.log_error[0], sizeof(double)) == 0 &&
           status[r] == one.status[0] &&
           std::memcmp(&d_lower[r * n], one.d_lower.data(), n * sizeof(double)) == 0 &&
           std::memcmp(&d_upper[r * n], one.d_upper.data(), n * sizeof(double)) == 0 &&
           std::memcmp(&d_cov[r * n * n], one.d_cov.data(), n * n * sizeof(double)) == 0;
  }
  // A row counts as not computed only if all its doubles are NaN, 2 + 2n + n*n of them (37 for n =
  // 5), and its status agrees. A partly written row fails.
  bool not_computed(int r) const {
    const int n = GradientRows::kN;
    bool nan = std::isnan(log_value[r]) && std::isnan(log_error[r]);
    for (int i = 0; i < n; ++i) nan = nan && std::isnan(d_lower[r * n + i]) &&
                                      std::isnan(d_upper[r * n + i]);
    for (int i = 0; i < n * n; ++i) nan = nan && std::isnan(d_cov[r * n * n + i]);
    return nan && status[r] == ORMID_STATUS_NOT_COMPUTED;
  }
};

TEST(Interrupt, GradientBatchStopsRunningRowsAndKeepsFinishedOnes) {
  const GradientRows in;
  const ormid_problem p = in.problem();
  for (const int threads : {4, 1}) {
    ormid_context* c = ormid_context_create(12, nullptr);
    GradientOut out(GradientRows::kRows, GradientRows::kN);
    const ormid_gradient_batch b = out.batch(in, 0, GradientRows::kRows);
    Canceller cancel;
    ormid_options o = endless(cancel_later, cancel, threads);
    // abseps is already 0, so this relative tolerance alone decides when a row may stop. Easy rows
    // are answered without integration and are not held up by it.
    o.releps = 1e-15;
    const int code = ormid_log_probability_gradient_batch(c, &p, &b, &o);
    const double latency = seconds_since(cancel.when);
    ASSERT_TRUE(cancel.cancelled) << threads;
    EXPECT_EQ(code, ORMID_ERR_CANCELLED) << threads;
    EXPECT_LT(latency, kGenerousSeconds) << threads;
    std::printf("gradient batch cancel latency, %d threads: %.2f ms\n", threads, 1e3 * latency);
    // The rows before the first hard one always finish; every other row
    // either finished, with the bits of a batch that ran it alone, or is
    // not computed.
    ormid_options plain = o;
    // The Canceller has already fired and would stop any rerun at its first report. Without a
    // callback only easy rows may be rerun, because a hard one would go on to the largest budget.
    plain.progress = nullptr;
    for (int r = 0; r < GradientRows::kRows; ++r) {
      // Hard rows are settled here and skipped, so the rerun below never meets one.
      if (GradientRows::kHard[r]) {
        EXPECT_TRUE(out.not_computed(r)) << threads << " row " << r;
        continue;
      }
      // Rows 0 and 1 come before the first hard row. Row 3 may or may not have run when the cancel
      // came, so both outcomes are accepted for it.
      if (r < 2) {
        EXPECT_NE(out.status[r], ORMID_STATUS_NOT_COMPUTED) << threads << " row " << r;
      }
      if (out.status[r] == ORMID_STATUS_NOT_COMPUTED) {
        EXPECT_TRUE(out.not_computed(r)) << threads << " row " << r;
        continue;
      }
      GradientOut alone(1, GradientRows::kN);
      const ormid_gradient_batch one = alone.batch(in, r, 1);
      // Uses the context of the cancelled batch, so this also requires that a cancel leaves the
      // context usable and the row's answer unchanged.
      ASSERT_EQ(ormid_log_probability_gradient_batch(c, &p, &one, &plain), ORMID_OK);
      EXPECT_TRUE(out.same_row(r, alone)) << threads << " row " << r;
    }
    ormid_context_free(c);
  }
}

TEST(Interrupt, SingleGradientReachesTheCallbackAndStops) {
  const Problem prob(5);
  ormid_context* c = ormid_context_create(13, nullptr);
  ormid_problem p = prob.shared(ORMID_LATTICE, 0);
  Canceller cancel;
  ormid_options o = endless(cancel_later, cancel);
  o.releps = 1e-15;
  ormid_log_result r;
  ormid_log_result_init(&r);
  std::vector<double> d(prob.n, 7.0), dc(prob.n * prob.n, 7.0);
  // The same buffer is passed for two outputs. That is enough here because the test only asks
  // whether it holds NaN, which does not depend on which output was written last.
  const int code =
      ormid_log_probability_gradient(c, &p, &o, &r, d.data(), d.data(), nullptr, dc.data());
  const double latency = seconds_since(cancel.when);
  ASSERT_TRUE(cancel.cancelled);
  EXPECT_EQ(code, ORMID_ERR_CANCELLED);
  EXPECT_LT(latency, kGenerousSeconds);
  std::printf("single gradient cancel latency: %.2f ms (largest gap between reports %.2f ms)\n",
              1e3 * latency, 1e3 * cancel.largest_gap);
  // dc[1] is an off-diagonal entry, so the matrix output is sampled away from its diagonal.
  EXPECT_TRUE(std::isnan(r.log_value) && std::isnan(d[0]) && std::isnan(dc[1]));
  EXPECT_EQ(cancel.last_done, 0);
  EXPECT_EQ(cancel.last_total, 1);
  // A callback that never cancels: the last report says done.
  Canceller watch;
  ormid_options watched = o;
  watched.maxpts = 100000;
  // Both tolerances are now 0, so the budget of 100000 points is what ends this run. The call must
  // still return ORMID_OK: an unmet tolerance is not an error code.
  watched.releps = 0;
  watched.progress = never_cancel;
  // `watched` was copied from `o` and still points to the Canceller that has fired, so the user
  // pointer has to be replaced along with the callback.
  watched.progress_user = &watch;
  EXPECT_EQ(ormid_log_probability_gradient(c, &p, &watched, &r, d.data(), d.data(), nullptr,
                                           nullptr),
            ORMID_OK);
  EXPECT_EQ(watch.last_done, 1);
  ormid_context_free(c);
}

TEST(Interrupt, CallbackThatNeverCancelsChangesNoResult) {
  const Problem prob(4);
  for (const MethodCase& m : kMethods) {
    const ormid_problem p = prob.shared(m.method, m.df);
    ormid_options plain;
    ormid_options_init(&plain);
    plain.maxpts = 200000;
    plain.abseps = 1e-6;
    Canceller watch;
    ormid_options watched = plain;
    watched.progress = never_cancel;
    watched.progress_user = &watch;
    watched.progress_interval = 0.001;
    // Two contexts with the same seed start in the same state, and each serves one variant only.
    // Sharing one context would let the first call move the state that the second starts from.
    ormid_context* a = ormid_context_create(3, nullptr);
    ormid_context* b = ormid_context_create(3, nullptr);
    for (int call = 0; call < 2; ++call) {  // the continuing states stay in step too
      // The count starts again at 0 in the second call. Without this reset, going from 1 back to 0
      // would be recorded as a count that ran backwards.
      watch.last_done = -1;
      ormid_result ra, rb;
      ormid_result_init(&ra);
      ormid_result_init(&rb);
      ASSERT_EQ(ormid_probability(a, &p, &plain, &ra), ORMID_OK) << m.name;
      ASSERT_EQ(ormid_probability(b, &p, &watched, &rb), ORMID_OK) << m.name;
      // Compared bit by bit: a callback may not even change the rounding of a result.
      EXPECT_EQ(std::memcmp(&ra.value, &rb.value, sizeof ra.value), 0) << m.name;
      EXPECT_EQ(std::memcmp(&ra.error, &rb.error, sizeof ra.error), 0) << m.name;
      EXPECT_EQ(ra.status, rb.status) << m.name;
      EXPECT_EQ(ra.evaluations, rb.evaluations) << m.name;
    }
    EXPECT_EQ(watch.last_done, 1) << m.name;  // the last report: the call is done
    EXPECT_TRUE(watch.monotone) << m.name;
    ormid_context_free(a);
    ormid_context_free(b);
  }
}

// A quantile search evaluates many probabilities, so the stop has to end the whole search and not
// just the evaluation in progress.
TEST(Interrupt, QuantileStopsWhenTheCallbackAsks) {
  const Problem prob(5);
  for (const MethodCase& m : kMethods) {
    ormid_context* c = ormid_context_create(4, nullptr);
    const ormid_problem p = prob.shared(m.method, m.df);
    Canceller cancel;
    const ormid_options o = endless(cancel_later, cancel);
    ormid_quantile_result q;
    ormid_quantile_result_init(&q);
    const int code = ormid_quantile(c, &p, 0.9, ORMID_TAIL_BOTH, 0, &o, &q);
    const double latency = seconds_since(cancel.when);
    // Freed before the ASSERT below, which leaves the test at once on failure and would otherwise
    // leak the context.
    ormid_context_free(c);
    ASSERT_TRUE(cancel.cancelled) << m.name;
    EXPECT_EQ(code, ORMID_ERR_CANCELLED) << m.name;
    EXPECT_LT(latency, kGenerousSeconds) << m.name;
    std::printf("quantile cancel latency, %s: %.2f ms (largest gap between reports %.2f ms)\n",
                m.name, 1e3 * latency, 1e3 * cancel.largest_gap);
    EXPECT_TRUE(std::isnan(q.quantile)) << m.name;
  }
}

TEST(Interrupt, QuantileReportsEvaluationsAndKeepsItsResult) {
  const Problem prob(3);
  const ormid_problem p = prob.shared(ORMID_LATTICE, 0);
  ormid_options plain;
  ormid_options_init(&plain);
  Canceller watch;
  ormid_options watched = plain;
  watched.progress = never_cancel;
  watched.progress_user = &watch;
  watched.progress_interval = 0.001;
  ormid_context* c = ormid_context_create(5, nullptr);
  ormid_quantile_result a, b;
  ormid_quantile_result_init(&a);
  ormid_quantile_result_init(&b);
  ASSERT_EQ(ormid_quantile(c, &p, 0.95, ORMID_TAIL_LOWER, 0, &plain, &a), ORMID_OK);
  // Runs on the same context as the first search, so equal bits also require that the earlier
  // search does not influence this one.
  ASSERT_EQ(ormid_quantile(c, &p, 0.95, ORMID_TAIL_LOWER, 0, &watched, &b), ORMID_OK);
  ormid_context_free(c);
  EXPECT_EQ(std::memcmp(&a.quantile, &b.quantile, sizeof a.quantile), 0);
  EXPECT_EQ(a.iterations, b.iterations);
  // For a quantile the count is the number of evaluations made so far, not 0 or 1 as in a single
  // probability, and the last report must agree with the iterations in the result.
  EXPECT_EQ(watch.last_done, b.iterations);
  EXPECT_TRUE(watch.monotone);
}

TEST(SharedInputErrors, WriteNoRow) {
  // n = 2, subregion: one rule application in dimension 1 needs more than
  // a budget of 1, for every row alike.
  const Problem prob(2);
  const ormid_problem p = prob.shared(ORMID_SUBREGION, 7);
  // Three rows of two variables. The outputs start at 7 and must still hold 7 after the failed
  // call, because an error common to all rows is found before any row is written.
  std::vector<double> lower(6, -1.0), upper(6, 1.0), value(3, 7.0), error(3, 7.0);
  std::vector<int> status(3, 7);
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = 3;
  b.lower = lower.data();
  b.upper = upper.data();
  b.value = value.data();
  b.error = error.data();
  b.status = status.data();
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = 1;
  ormid_context* c = ormid_context_create(0, nullptr);
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_ERR_BUDGET);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(value[r], 7.0);
    EXPECT_EQ(error[r], 7.0);
    EXPECT_EQ(status[r], 7);
  }
  // The same budget is enough once the rule fits, and too little for a
  // larger dimension.
  o.maxpts = 9;
  // Reuses the batch and the context of the failed call, which must have left both fit for use.
  EXPECT_EQ(ormid_probability_batch(c, &p, &b, &o), ORMID_OK);
  const Problem three(3);
  const ormid_problem p3 = three.shared(ORMID_SUBREGION, 7);
  ormid_result r;
  ormid_result_init(&r);
  EXPECT_EQ(ormid_probability(c, &p3, &o, &r), ORMID_ERR_BUDGET);
  // A single call differs from a batch here: its result is filled in even when the input is
  // refused, with a status that marks it invalid.
  EXPECT_EQ(r.status, ORMID_STATUS_INVALID_ROW);
  ormid_context_free(c);
}

TEST(SharedInputErrors, NullContextStillFillsTheResult) {
  const Problem prob(2);
  const ormid_problem p = prob.shared(ORMID_LATTICE, 0);
  ormid_result r;
  ormid_result_init(&r);
  // Plausible old contents, including a status of 0 that would read as success, so a result the
  // library leaves untouched cannot pass for a fresh answer.
  r.value = 0.5;
  r.error = 0.5;
  r.status = 0;
  r.seed = 9;
  EXPECT_EQ(ormid_probability(nullptr, &p, nullptr, &r), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_TRUE(std::isnan(r.value));
  EXPECT_TRUE(std::isnan(r.error));
  EXPECT_EQ(r.status, ORMID_STATUS_INVALID_ROW);
  // The seed is cleared too, so the 9 set above cannot be taken for the seed of a run that never
  // happened.
  EXPECT_EQ(r.seed, 0u);
  ormid_quantile_result q;
  ormid_quantile_result_init(&q);
  q.quantile = 1;
  // The quantile entry point must keep the same rule: a null context returns an error code and
  // still overwrites the old quantile with NaN.
  EXPECT_EQ(ormid_quantile(nullptr, &p, 0.5, ORMID_TAIL_LOWER, 0, nullptr, &q),
            ORMID_ERR_NULL_ARGUMENT);
  EXPECT_TRUE(std::isnan(q.quantile));
  EXPECT_EQ(q.status, ORMID_STATUS_INVALID_ROW);
}

}  // namespace
