// Batches whose rows bring their own covariance matrix and degrees of
// freedom: each row's result is, to the bit, the result of the same global
// row in a batch whose problem holds that matrix and df, whatever the
// threads and however the rows interleave their matrices; bad matrices,
// df and indices spoil only their own rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "ormid/ormid.h"

namespace {

constexpr int kN = 4;

// Three covariances: unequal variances with different correlations.
std::vector<double> covariances() {
  std::vector<double> all;
  // The matrices follow each other row by row, matrix m starting at element 16 m, with rho = 0.2,
  // 0.45 and 0.7.
  for (int m = 0; m < 3; ++m) {
    const double rho = 0.2 + 0.25 * m;
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j) {
        // The standard deviations cycle through 1, 1.3 and 1.6, shifted by m: matrix 0 has 1, 1.3,
        // 1.6, 1. Correlations rho^|i-j| with rho below 1 keep each matrix positive definite.
        const double sd_i = 1 + 0.3 * ((i + m) % 3), sd_j = 1 + 0.3 * ((j + m) % 3);
        all.push_back((i == j ? 1.0 : std::pow(rho, std::abs(i - j))) * sd_i * sd_j);
      }
  }
  return all;
}

// Limits for count rows of kN variables, row after row. The lower ones lie in [-2.5, -1.9] and the
// upper ones in [0.4, 1.6], so no interval is empty.
struct Rows {
  std::vector<double> lower, upper;
  explicit Rows(int count) {
    for (int r = 0; r < count; ++r)
      for (int i = 0; i < kN; ++i) {
        lower.push_back(-2.5 + 0.1 * ((r + i) % 7));
        upper.push_back(0.4 + 0.15 * ((2 * r + i) % 9));
      }
  }
};

struct Answer {
  std::vector<double> value, error;
  std::vector<int> status;
  int code;
};

// Solves global rows first to first + count - 1 in a new context with a fixed seed, so two calls
// differ only by what the caller changes. Only the limits are shifted by first; the per-row arrays
// are passed as they are, so a per_row batch belongs with first = 0.
Answer solve(const ormid_problem& p, const Rows& rows, int64_t first, int64_t count,
             const ormid_batch* per_row, int threads) {
  ormid_context* c = ormid_context_create(11, nullptr);
  ormid_options o;
  ormid_options_init(&o);
  o.threads = threads;
  o.maxpts = 30000;
  ormid_batch b;
  if (per_row) {
    // The copy leaves the caller's struct untouched and keeps its struct_size, which the test of
    // the first version's struct relies on.
    b = *per_row;
  } else {
    ormid_batch_init(&b);
  }
  Answer a{std::vector<double>(count), std::vector<double>(count), std::vector<int>(count), 0};
  b.rows = count;
  b.row_offset = first;
  b.lower = rows.lower.data() + first * kN;
  b.upper = rows.upper.data() + first * kN;
  b.value = a.value.data();
  b.error = a.error.data();
  b.status = a.status.data();
  a.code = ormid_probability_batch(c, &p, &b, &o);
  ormid_context_free(c);
  return a;
}

// Stores the pointer only, so the matrix must outlive the calls. Null leaves the matrix to the
// batch or to a correlation set afterwards.
ormid_problem problem(int method, double df, const double* cov) {
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = kN;
  p.method = method;
  p.df = df;
  p.covariance = cov;
  return p;
}

TEST(PerRowBatch, EveryRowEqualsItsOwnProblemToTheBit) {
  const int rows_count = 17;
  const Rows rows(rows_count);
  const std::vector<double> cov = covariances();
  std::vector<int64_t> index;
  std::vector<double> df;
  for (int r = 0; r < rows_count; ++r) {
    // Gives 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1 and so on, so a matrix is both reused in neighbouring
    // rows and returned to later.
    index.push_back((r * r + r / 3) % 3);  // interleaved, with runs
    // Every fourth row is normal (df 0) and the others are t with 2 to 6 degrees of freedom, so
    // the two kinds alternate within one batch.
    df.push_back(r % 4 == 0 ? 0.0 : 2.0 + r % 5);
  }
  struct Case {
    int method;
    bool per_row_df;
  };
  for (const Case m : {Case{ORMID_LATTICE, true}, Case{ORMID_LATTICE, false},
                       Case{ORMID_SUBREGION, false}, Case{ORMID_CRUDE, false}}) {
    const double shared_df = m.method == ORMID_LATTICE ? 0.0 : 5.0;
    ormid_batch per_row;
    ormid_batch_init(&per_row);
    per_row.matrices = 3;
    per_row.covariances = cov.data();
    per_row.matrix_index = index.data();
    if (m.per_row_df) per_row.df = df.data();
    // No matrix in the problem itself: the batch supplies them all.
    const ormid_problem p = problem(m.method, shared_df, nullptr);
    for (const int threads : {1, 4}) {
      const Answer all = solve(p, rows, 0, rows_count, &per_row, threads);
      ASSERT_EQ(all.code, ORMID_OK) << m.method;
      for (int r = 0; r < rows_count; ++r) {
        // Row 4 has index 2, so its own problem takes the matrix starting at element 32 and, with
        // per-row df, df[4] = 0.
        const ormid_problem own = problem(m.method, m.per_row_df ? df[r] : shared_df,
                                          cov.data() + index[r] * kN * kN);
        // The row is solved alone but under its global number r, which gives it the same random
        // numbers as in the full batch.
        const Answer alone = solve(own, rows, r, 1, nullptr, 1);
        ASSERT_EQ(alone.code, ORMID_OK);
        // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(&alone.value[0], &all.value[r], sizeof(double)), 0)
            << "method " << m.method << " row " << r << " threads " << threads;
        EXPECT_EQ(std::memcmp(&alone.error[0], &all.error[r], sizeof(double)), 0);
        EXPECT_EQ(alone.status[0], all.status[r]);
      }
    }
  }
}

TEST(PerRowBatch, PackedCorrelationsOnePerRowWithoutAnIndex) {
  const Rows rows(3);
  const double corr[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5,   // row 0
                         0.0, 0.0, 0.0, 0.0, 0.0, 0.0,   // row 1: independent
                         -0.2, 0.1, 0.3, 0.0, 0.2, 0.4};  // row 2
  ormid_batch per_row;
  ormid_batch_init(&per_row);
  // As many matrices as rows and no index: row r takes matrix r, six packed correlations for four
  // variables.
  per_row.matrices = 3;
  per_row.correlations = corr;
  ormid_problem p = problem(ORMID_LATTICE, 0, nullptr);
  const Answer all = solve(p, rows, 0, 3, &per_row, 2);
  ASSERT_EQ(all.code, ORMID_OK);
  for (int r = 0; r < 3; ++r) {
    // Row 2 starts at corr + 12. The batch above has already run, so changing the shared problem
    // here does not affect it.
    p.correlation = corr + 6 * r;
    const Answer alone = solve(p, rows, r, 1, nullptr, 1);
    EXPECT_EQ(alone.value[0], all.value[r]) << r;
  }
  // Independent variables: the product of the univariate probabilities.
  double product = 1;
  // Offset kN selects row 1. Each factor is Phi(upper) - Phi(lower), with Phi(x) = erfc(-x /
  // sqrt(2)) / 2.
  for (int i = 0; i < kN; ++i)
    product *= 0.5 * (std::erfc(-rows.upper[kN + i] / std::sqrt(2.0)) -
                      std::erfc(-rows.lower[kN + i] / std::sqrt(2.0)));
  EXPECT_NEAR(all.value[1], product, 1e-14);
}

TEST(PerRowBatch, BadMatricesDfAndIndicesSpoilOnlyTheirRows) {
  const Rows rows(6);
  std::vector<double> cov = covariances();
  // Both mirrored entries are changed so that the matrix stays symmetric and fails for
  // definiteness alone: 40 squared far exceeds the product of the variances, 2.56 * 1.
  cov[2 * kN * kN + 1] = cov[2 * kN * kN + kN] = 40;  // matrix 2: not positive semidefinite
  // With the df below: row 0 is good, row 1 uses the broken matrix, row 2 has a fractional df, row
  // 3 an index past the last matrix, row 4 a negative df and row 5 a negative index.
  const int64_t index[] = {0, 2, 1, 3, 0, -1};
  const double df[] = {3, 3, 2.5, 3, -1, 3};
  ormid_batch per_row;
  ormid_batch_init(&per_row);
  per_row.matrices = 3;
  per_row.covariances = cov.data();
  per_row.matrix_index = index;
  per_row.df = df;
  const ormid_problem p = problem(ORMID_CRUDE, 4, nullptr);
  const Answer a = solve(p, rows, 0, 6, &per_row, 3);
  EXPECT_EQ(a.code, ORMID_ERR_NOT_PSD);  // the first bad row is row 1
  // Accepts a status up to BUDGET, so row 0 need not reach the tolerance within the point limit.
  EXPECT_LE(a.status[0], ORMID_STATUS_BUDGET);
  EXPECT_GT(a.value[0], 0.0);
  for (const int r : {1, 2, 3, 4, 5}) {
    EXPECT_EQ(a.status[r], ORMID_STATUS_INVALID_ROW) << r;
    EXPECT_TRUE(std::isnan(a.value[r])) << r;
  }
  // Structural errors of the per-row fields write nothing.
  const ormid_batch good = per_row;
  // Each round spoils one field of a good batch, so the code can come only from that field.
  for (int k = 0; k < 3; ++k) {
    ormid_batch bad = good;
    if (k == 0) bad.matrices = -1;
    if (k == 1) bad.covariances = nullptr;
    if (k == 2) bad.matrix_index = nullptr;  // 3 matrices for 6 rows
    Answer none = solve(p, rows, 0, 6, &bad, 1);
    EXPECT_EQ(none.code, ORMID_ERR_MATRICES) << k;
  }
  EXPECT_STRNE(ormid_strerror(ORMID_ERR_MATRIX_INDEX), ormid_strerror(ORMID_ERR_MATRICES));
}

TEST(PerRowBatch, ABatchStructOfTheFirstVersionIsReadWithoutTheNewFields) {
  const Rows rows(4);
  const std::vector<double> cov = covariances();
  ormid_batch old;
  ormid_batch_init(&old);
  old.struct_size = offsetof(ormid_batch, matrices);
  old.matrices = 99;  // beyond its size: never read
  const ormid_problem p = problem(ORMID_LATTICE, 0, cov.data());
  const Answer a = solve(p, rows, 0, 4, &old, 2);
  const Answer b = solve(p, rows, 0, 4, nullptr, 2);
  EXPECT_EQ(a.code, ORMID_OK);
  EXPECT_EQ(a.value, b.value);
  // One byte less than the first version's size is the largest size that must be refused.
  old.struct_size = offsetof(ormid_batch, matrices) - 1;
  EXPECT_EQ(solve(p, rows, 0, 4, &old, 1).code, ORMID_ERR_STRUCT_SIZE);
}

}  // namespace
