// Seed 0 is the five libraries' load-time state: the first calls through a
// fresh context give to the bit what the same calls give in a fresh process
// through the library's batch function (whose rows are consecutive calls of
// the method on the library's one state).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_library.h"
#include "ormid/ormid.h"

namespace {

using HostBatch = int (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                          double*, double*, double*, double*, double*);
using HostLatticeBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                                 double*, double*, double*, double*, double*, double*, double*);

// Two rows are the least that show the state moving on: row 0 starts from the fresh state, row 1
// from what row 0 left.
constexpr int kRows = 2;

// method is used twice: it selects the method in the API call and also the signature through which
// the library function is called.
struct Case {
  const char* name;
  int method;
  const char* library;
  const char* function;
  int n;
  int df;
  bool noncentral;
};

// Plain arrays without pointers, so the struct can cross the pipe as raw bytes. status is a double
// because the batch functions write it as one.
struct Outputs {
  double value[kRows];
  double error[kRows];
  double status[kRows];
};

// Problem of row r: mixed codes, limits moved a little from row to row.
struct Problem {
  int n;
  std::vector<double> lower, upper, corr, dl;
  std::vector<int> codes;
  // Rows lie one after another: variable i of row r is at r * n + i. The correlations and dl are
  // shared by the rows.
  explicit Problem(int dim) : n(dim) {
    for (int r = 0; r < kRows; ++r) {
      for (int i = 0; i < n; ++i) {
        lower.push_back(-1.5 + 0.1 * i - 0.2 * r);
        upper.push_back(0.5 + 0.25 * i + 0.1 * r);
        // For n = 9 the codes are 2 2 2 0 1 2 2 0 2, where 0 has only an upper limit, 1 only a
        // lower one and 2 both. Below four variables all are 2.
        codes.push_back(i % 4 == 3 ? 0 : (i % 5 == 4 ? 1 : 2));
      }
    }
    // Strict lower triangle, row by row: n = 3 gives 0.5, 0.25, 0.5.
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) corr.push_back(i - j == 1 ? 0.5 : 0.25);
    for (int i = 0; i < n; ++i) dl.push_back(0.3 * (i % 3));
  }
};

constexpr int kMaxpts = 20000;
constexpr double kAbseps = 1e-4;

// The library's answer in a child process that loads it afresh.
Outputs library_outputs(const Case& c, const Problem& p) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The library is loaded only after the fork. A parent that had already loaded and used it would
  // hand its advanced state to the child.
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Outputs out{};
    ormid_test::HostLibrary lib(c.library);
    double nrow = kRows, n = p.n, nu = c.df, maxevl = kMaxpts, epsabs = kAbseps, epsrel = 0;
    // The batch functions take pointers to non-const doubles, hence copies of the const problem's
    // arrays.
    std::vector<double> lower(p.lower), upper(p.upper), corr(p.corr);
    // The lattice function has a dl argument even in the central case, so it gets zeros there.
    // row_problem passes null instead, and both must lead to the same bits.
    std::vector<double> dl = c.noncentral ? p.dl : std::vector<double>(p.dl.size(), 0.0);
    std::vector<double> infi(p.codes.begin(), p.codes.end());
    // The lattice signature has one more pointer, dl after corr. Through the wrong type every
    // later argument would be shifted by one.
    if (c.method == ORMID_LATTICE) {
      auto f = lib.function<HostLatticeBatch>(c.function);
      if (f)
        f(&nrow, &n, &nu, lower.data(), upper.data(), infi.data(), corr.data(), dl.data(),
          &maxevl, &epsabs, &epsrel, out.error, out.value, out.status);
    } else {
      auto f = lib.function<HostBatch>(c.function);
      if (f)
        f(&nrow, &n, &nu, lower.data(), upper.data(), infi.data(), corr.data(), &maxevl,
          &epsabs, &epsrel, out.error, out.value, out.status);
    }
    const ssize_t written = write(fds[1], &out, sizeof out);
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which exit
    // would run and flush a second time.
    _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
  }
  // The parent must drop its own write end: if the child dies before writing, read then returns
  // end of file instead of blocking forever.
  close(fds[1]);
  Outputs out{};
  EXPECT_EQ(read(fds[0], &out, sizeof out), static_cast<ssize_t>(sizeof out));
  close(fds[0]);
  int status = 0;
  // Reaps the child. A status of 0 means a normal exit after a complete write; death by a signal
  // gives another value.
  waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
  return out;
}

// The returned problem points into p, which must outlive it. Limits and codes start at r * n, so
// row 1 of six variables begins at element 6.
ormid_problem row_problem(const Case& c, const Problem& p, int r) {
  ormid_problem q;
  ormid_problem_init(&q);
  q.dimension = p.n;
  q.method = c.method;
  q.lower = p.lower.data() + r * p.n;
  q.upper = p.upper.data() + r * p.n;
  q.infinity = p.codes.data() + r * p.n;
  q.correlation = p.corr.data();
  q.noncentrality = c.noncentral ? p.dl.data() : nullptr;
  q.df = c.df;
  return q;
}

ormid_options options() {
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = kMaxpts;
  o.abseps = kAbseps;
  o.threads = 1;
  o.error_rule = ORMID_ERROR_RULE_LIBRARY;  // the libraries' own estimates, to the bit
  return o;
}

// Compares representations: == would accept 0.0 for -0.0 and would reject two identical NaNs.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class SeedZero : public ::testing::TestWithParam<Case> {};

TEST_P(SeedZero, FirstCallsEqualTheLibraryInAFreshProcess) {
  const Case& c = GetParam();
  const Problem p(c.n);
  const Outputs expected = library_outputs(c, p);
  int error = -1;
  ormid_context* context = ormid_context_create(0, &error);
  ASSERT_EQ(error, ORMID_OK);
  const ormid_options o = options();
  // One context serves both rows, in order, because row 1 is expected to start from the state that
  // row 0 left behind.
  for (int r = 0; r < kRows; ++r) {
    const ormid_problem q = row_problem(c, p, r);
    ormid_result result;
    ormid_result_init(&result);
    ASSERT_EQ(ormid_probability(context, &q, &o, &result), ORMID_OK);
    EXPECT_TRUE(same_bits(result.value, expected.value[r]))
        << "row " << r << ": " << result.value << " vs " << expected.value[r];
    EXPECT_TRUE(same_bits(result.error, expected.error[r])) << "row " << r;
    EXPECT_EQ(result.status, static_cast<int>(expected.status[r])) << "row " << r;
    EXPECT_EQ(result.seed, 0u);
  }
  // Not reused for the batch below, since its state has moved on by two calls.
  ormid_context_free(context);

  // A batch gives global row 0 the same fresh state.
  context = ormid_context_create(0, nullptr);
  const ormid_problem shared = row_problem(c, p, 0);
  double value = 0, err = 0;
  int status = -1;
  ormid_batch b;
  ormid_batch_init(&b);
  // Only row 0 can be compared with a fresh state; the library's row 1 continues from row 0.
  b.rows = 1;
  b.lower = shared.lower;
  b.upper = shared.upper;
  b.infinity = shared.infinity;
  b.value = &value;
  b.error = &err;
  b.status = &status;
  ASSERT_EQ(ormid_probability_batch(context, &shared, &b, &o), ORMID_OK);
  EXPECT_TRUE(same_bits(value, expected.value[0]));
  EXPECT_TRUE(same_bits(err, expected.error[0]));
  ormid_context_free(context);
}

const Case kCases[] = {
    {"lattice_normal", ORMID_LATTICE, ormid_test::kMvtPath, "dllqrsvnmvt", 6, 0, false},
    {"lattice_t", ORMID_LATTICE, ormid_test::kMvtPath, "dllqrsvnmvt", 6, 7, false},
    {"lattice_noncentral", ORMID_LATTICE, ormid_test::kMvt2Path, "dllqrsvnmvt", 5, 9, true},
    {"lattice_normal_mvt2", ORMID_LATTICE, ormid_test::kMvt2Path, "dllqrsvnmvt", 8, 0, false},
    {"crude", ORMID_CRUDE, ormid_test::kMvtPath, "dllranmvt", 5, 6, false},
    {"crude_mvt1", ORMID_CRUDE, ormid_test::kMvt1Path, "_dllranmvt", 4, 3, false},
    {"korobov", ORMID_KOROBOV, ormid_test::kMvtPath, "dllkromvt", 5, 6, false},
    {"korobov_mvt1", ORMID_KOROBOV, ormid_test::kMvt1Path, "_dllkromvt", 7, 12, false},
    {"subregion", ORMID_SUBREGION, ormid_test::kMvtPath, "dllsadmvt", 4, 5, false},
    {"subregion_mvt1", ORMID_SUBREGION, ormid_test::kMvt1Path, "_dllsadmvt", 3, 2, false},
    {"spherical", ORMID_SPHERICAL, ormid_test::kMvtPath, "dllsphmvt", 5, 6, false},
    {"spherical_mvt1", ORMID_SPHERICAL, ormid_test::kMvt1Path, "_dllsphmvt", 9, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Methods, SeedZero, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
