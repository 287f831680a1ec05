// Log-probabilities through every method: log of the probability call with
// the error carried over, the log tolerance, the grown result struct, and
// batches that match single rows and do not depend on the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "ormid/ormid.h"

namespace {

// Owns the handle, so it is freed even when a failed ASSERT leaves the test early. Pass the inner
// pointer on rather than copying the wrapper, since two copies would free the same handle.
struct Context {
  ormid_context* c;
  explicit Context(uint64_t seed) : c(ormid_context_create(seed, nullptr)) {}
  ~Context() { ormid_context_free(c); }
};

// Trivariate orthant with correlations 1/2: P(X_i > 0 for all i) = 1/4.
struct Orthant {
  // The problem points into these arrays, so an Orthant must stay where it was built, and a later
  // write to lower is seen by the next call.
  double lower[3] = {0, 0, 0};
  // For equal correlations rho the orthant has probability 1/8 + 3 asin(rho) / (4 pi); rho = 1/2
  // gives 1/8 + 1/8 = 1/4.
  double corr[3] = {0.5, 0.5, 0.5};
  ormid_problem problem;
  Orthant(int method, double df) {
    ormid_problem_init(&problem);
    problem.dimension = 3;
    problem.method = method;
    problem.lower = lower;
    problem.correlation = corr;
    problem.df = df;
  }
};

// One expected value serves normal and t alike: a central t vector is a normal vector divided by a
// common positive scale, which leaves the signs, and so the orthant probability, unchanged.
TEST(LogProbability, EveryMethodGivesTheLogOfTheOrthantWithinItsError) {
  struct Case {
    int method;
    double df;
  } cases[] = {{ORMID_LATTICE, 0}, {ORMID_LATTICE, 5}, {ORMID_CRUDE, 5},
               {ORMID_KOROBOV, 5}, {ORMID_SUBREGION, 5}, {ORMID_SPHERICAL, 5}};
  for (const Case& k : cases) {
    Orthant o(k.method, k.df);
    // A new context for each case keeps its random numbers independent of the cases before it.
    Context ctx(3);
    ormid_options opt;
    ormid_options_init(&opt);
    opt.abseps = 1e-3;  // on log P: 0.1 % relative
    ormid_log_result r;
    ormid_log_result_init(&r);
    ASSERT_EQ(ormid_log_probability(ctx.c, &o.problem, &opt, &r), ORMID_OK) << k.method;
    EXPECT_EQ(r.method, k.method);
    // The reported error is itself the bound under test; the 1e-12 only leaves room for rounding
    // if that error is tiny.
    EXPECT_NEAR(r.log_value, std::log(0.25), r.log_error + 1e-12) << k.method;
    // ORMID_OK alone does not promise the tolerance, so the limit is checked only when the status
    // claims it.
    if (r.status == ORMID_STATUS_MET) {
      EXPECT_LE(r.log_error, 1e-3) << k.method;
    }
  }
}

TEST(LogProbability, EmptyRectangleIsMinusInfinityWithNoError) {
  Orthant o(ORMID_LATTICE, 0);
  // The second interval runs from 0 to -1, so the probability is exactly 0 and its logarithm minus
  // infinity.
  double upper[3] = {1, -1, 1};
  o.problem.upper = upper;
  Context ctx(0);
  ormid_log_result r;
  ormid_log_result_init(&r);
  ASSERT_EQ(ormid_log_probability(ctx.c, &o.problem, nullptr, &r), ORMID_OK);
  // Equality is needed here: a distance between two infinities would be NaN and fail.
  EXPECT_EQ(r.log_value, -HUGE_VAL);
  EXPECT_EQ(r.log_error, 0.0);
  EXPECT_EQ(r.status, ORMID_STATUS_MET);
}

TEST(LogProbability, ErrorsAreRefusedAsInTheProbabilityCall) {
  Orthant o(ORMID_LATTICE, 0);
  Context ctx(0);
  ormid_log_result r;
  ormid_log_result_init(&r);
  EXPECT_EQ(ormid_log_probability(nullptr, &o.problem, nullptr, &r), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_log_probability(ctx.c, &o.problem, nullptr, nullptr), ORMID_ERR_NULL_ARGUMENT);
  r.struct_size = 8;
  EXPECT_EQ(ormid_log_probability(ctx.c, &o.problem, nullptr, &r), ORMID_ERR_STRUCT_SIZE);
  // Restores struct_size, which would otherwise stop the next call before it looked at the limits.
  ormid_log_result_init(&r);
  o.lower[1] = NAN;
  EXPECT_EQ(ormid_log_probability(ctx.c, &o.problem, nullptr, &r), ORMID_ERR_NAN_LIMIT);
  // A refused row still writes its result: NaN and the invalid-row status.
  EXPECT_TRUE(std::isnan(r.log_value));
  EXPECT_EQ(r.status, ORMID_STATUS_INVALID_ROW);
}

TEST(ProbabilityResult, MethodIsReportedAndTheFirstVersionsStructStillWorks) {
  Orthant o(ORMID_LATTICE, 0);
  Context ctx(0);
  ormid_result r;
  ormid_result_init(&r);
  // A marker that is no method used here, so the check below proves the call wrote the field.
  r.method = 99;
  ASSERT_EQ(ormid_probability(ctx.c, &o.problem, nullptr, &r), ORMID_OK);
  EXPECT_EQ(r.method, ORMID_LATTICE);
  // A caller built against the first version: the method is not written.
  ormid_result old;
  ormid_result_init(&old);
  old.struct_size = offsetof(ormid_result, method);
  old.method = 99;
  ASSERT_EQ(ormid_probability(ctx.c, &o.problem, nullptr, &old), ORMID_OK);
  EXPECT_EQ(old.method, 99);
  EXPECT_NEAR(old.value, 0.25, 1e-3);
}

// Runs one batch in its constructor and keeps the outputs. The vectors get their full size before
// their pointers are handed over.
struct LogBatch {
  std::vector<double> lower, value, error;
  std::vector<int> status, method;
  int code = -1;
  LogBatch(ormid_context* c, const ormid_problem& p, int64_t rows, int64_t offset, int threads,
           const std::vector<double>& all_lower)
      : lower(all_lower.begin() + offset * 3, all_lower.begin() + (offset + rows) * 3),
        value(rows), error(rows), status(rows), method(rows) {
    ormid_log_batch b;
    ormid_log_batch_init(&b);
    b.rows = rows;
    // The slice starts at row offset, and the library must be told so to draw the same random
    // numbers. With offset 10 and 14 rows, lower holds elements 30 to 71 and local row 0 is global
    // row 10.
    b.row_offset = offset;
    b.lower = lower.data();
    b.log_value = value.data();
    b.log_error = error.data();
    b.status = status.data();
    b.method = method.data();
    ormid_options opt;
    ormid_options_init(&opt);
    opt.threads = threads;
    opt.abseps = 1e-2;
    code = ormid_log_probability_batch(c, &p, &b, &opt);
  }
};

TEST(LogProbabilityBatch, RowsDependOnlyOnSeedAndRowWhateverTheThreads) {
  Orthant o(ORMID_LATTICE, 0);
  const int64_t rows = 24;
  std::vector<double> lower;
  for (int64_t r = 0; r < rows; ++r)
    for (int i = 0; i < 3; ++i) lower.push_back(-1.0 + 0.2 * ((r + i) % 9));
  // Equal seeds in two contexts. The second one runs two batches, so the comparison also shows
  // that an earlier batch does not shift a later one.
  Context a(11), b(11);
  LogBatch one(a.c, o.problem, rows, 0, 1, lower);
  LogBatch head(b.c, o.problem, 10, 0, 4, lower);
  LogBatch rest(b.c, o.problem, rows - 10, 10, 3, lower);
  ASSERT_EQ(one.code, ORMID_OK);
  ASSERT_EQ(head.code, ORMID_OK);
  ASSERT_EQ(rest.code, ORMID_OK);
  for (int64_t r = 0; r < rows; ++r) {
    const LogBatch& part = r < 10 ? head : rest;
    // Global row 12, for example, is row 2 of the second part.
    const int64_t k = r < 10 ? r : r - 10;
    EXPECT_EQ(one.value[r], part.value[k]) << r;
    EXPECT_EQ(one.error[r], part.error[k]) << r;
    EXPECT_EQ(one.method[r], ORMID_LATTICE);
    EXPECT_LT(one.value[r], 0.0);
    EXPECT_GT(one.error[r], 0.0);
  }
  // Row r of the log batch is the log of row r of the probability batch.
  std::vector<double> v(rows), e(rows);
  std::vector<int> s(rows);
  ormid_batch pb;
  ormid_batch_init(&pb);
  pb.rows = rows;
  pb.lower = lower.data();
  pb.value = v.data();
  pb.error = e.data();
  pb.status = s.data();
  ormid_options opt;
  ormid_options_init(&opt);
  opt.abseps = 0;
  // This is 1 - exp(-0.01), about 0.00995: a value lower by that share has a logarithm lower by
  // 0.01. It matches the log batch's abseps of 1e-2, and abseps 0 leaves it as the only tolerance,
  // so that both batches can stop at the same point and agree exactly.
  opt.releps = -std::expm1(-1e-2);
  Context c(11);
  ASSERT_EQ(ormid_probability_batch(c.c, &o.problem, &pb, &opt), ORMID_OK);
  for (int64_t r = 0; r < rows; ++r) EXPECT_EQ(std::log(v[r]), one.value[r]) << r;
}

}  // namespace
