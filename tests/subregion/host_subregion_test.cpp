// dllsadmvt (libormid-mvt) and _dllsadmvt (libormid-mvt1) as a host calls
// them: every scalar and array element a double, rows row-major.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "host_library.h"
#include "mvt/classic/library_state.h"
#include "mvt/subregion/subregion_driver.h"

namespace {

using ormid_test::HostLibrary;
using Batch = int (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                      double*, double*, double*, double*, double*);

// Each TEST_P below runs once for every pair given at INSTANTIATE_TEST_SUITE_P: a library path,
// then the name that library exports its batch routine under.
class HostSubregion : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
 protected:
  void SetUp() override {
    lib_ = std::make_unique<HostLibrary>(GetParam().first);
    // The lookup needs a loaded library, so this check comes first. A fatal failure in SetUp makes
    // GoogleTest skip the test body, so no test calls through a null batch_.
    ASSERT_TRUE(lib_->loaded());
    batch_ = lib_->function<Batch>(GetParam().second);
    ASSERT_NE(batch_, nullptr);
  }
  std::unique_ptr<HostLibrary> lib_;
  Batch batch_ = nullptr;
};

// One slot per row. The fill of -9 is no probability, error or status, so a slot the library left
// unwritten fails the checks on it.
struct Outputs {
  std::vector<double> errest, value, status;
  explicit Outputs(int rows) : errest(rows, -9), value(rows, -9), status(rows, -9) {}
};

// The same problem solved by the core with its own state.
ormid::classic::ClassicLibraryState g_classic{};
ormid::subregion::SubregionState g_subregion{};

void core_solve(int n, int nu, const double* lower, const double* upper, const int* infi,
                const double* corr, int maxevl, double epsabs, double epsrel, double* errest,
                double* value, int* status) {
  ormid::subregion::subregion_probability(g_subregion, g_classic, n, nu, lower, upper, infi, corr,
                                          maxevl, epsabs, epsrel, errest, value, status);
}

// Stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits agree.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(HostSubregion, RowsAreSolvedAsSingleProblems) {
  // Fractions are dropped: 3.9 gives 3 variables, 4.5 gives nu 4, 20000.7 a budget of 20000. The
  // arrays are therefore 4 rows with a stride of 3.
  double nrow = 4, n = 3.9, nu = 4.5, maxevl = 20000.7, epsabs = 1e-5, epsrel = 0;
  // Row 0 an orthant, row 1 a rectangle, row 2 all doubly infinite, row 3
  // with a code of -0.5, which truncates to 0.
  double lower[12] = {0, 0, 0, -1, -2, 0.5, 0, 0, 0, 0, -1, 0};
  double upper[12] = {0, 0, 0, 1, 0, 3, 0, 0, 0, 0.5, 0.5, 1};
  double infi[12] = {0, 0, 0, 2, 1, 2, -1, -1, -3, -0.5, 2, 0};
  // One set of 3 * 2 / 2 = 3 correlations serves all four rows; only limits and codes vary by row.
  double corr[3] = {0.5, 0.5, 0.5};
  Outputs out(4);
  EXPECT_EQ(batch_(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel,
                   out.errest.data(), out.value.data(), out.status.data()),
            0);
  for (int row = 0; row < 4; ++row) {
    int codes[3];
    // The cast rounds toward zero, so -0.5 becomes 0. Rounding down would give -1, a doubly
    // infinite variable, and a different problem.
    for (int j = 0; j < 3; ++j) codes[j] = static_cast<int>(infi[row * 3 + j]);
    double errest, value;
    int status;
    // The core gets the already truncated scalars, so equal bits below also prove how the library
    // converts its doubles.
    core_solve(3, 4, lower + row * 3, upper + row * 3, codes, corr, 20000, 1e-5, 0, &errest,
               &value, &status);
    EXPECT_TRUE(same_bits(out.value[row], value)) << row;
    EXPECT_TRUE(same_bits(out.errest[row], errest)) << row;
    EXPECT_EQ(out.status[row], static_cast<double>(status)) << row;
  }
  // The closed form is 1/8 + 3 asin(0.5)/(4 pi) = 1/8 + 1/8; the margin is twice epsabs.
  EXPECT_NEAR(out.value[0], 0.25, 2e-5);
  // With no finite limit nothing is integrated, so the result is compared exactly.
  EXPECT_EQ(out.value[2], 1.0);
  EXPECT_EQ(out.errest[2], 0.0);
  EXPECT_EQ(out.status[2], 0.0);
}

TEST_P(HostSubregion, OutOfRangeRowsAndBudgetsGiveDefinedOutputs) {
  double nrow = 2, epsabs = 1e-4, epsrel = 0;
  // Sized for the largest case, two rows of 21 variables: 2 * 21 = 42 limits and 21 * 20 / 2 = 210
  // correlations.
  double lower[42] = {0}, upper[42] = {0}, infi[42] = {0}, corr[210] = {0};
  // Truncation decides two cases: 0.9 becomes dimension 0 or nu 0. Three variables integrate over
  // two dimensions, where one rule application costs 21, so a budget of 20 is one short.
  struct Case {
    double n, nu, maxevl;
  };
  // Dimension 21 or 0, degrees of freedom below 1, a budget (NaN is 0)
  // below one rule application.
  for (const Case c : std::vector<Case>{{21, 3, 10000}, {0.9, 3, 10000}, {2, 0.9, 10000},
                                        {2, NAN, 10000}, {3, 3, 20}, {3, 3, NAN}, {3, 3, -1e300}}) {
    Outputs out(2);
    double n = c.n, nu = c.nu, maxevl = c.maxevl;
    // The return value is 0 even though every row is refused; a refusal shows only in the row's
    // status.
    EXPECT_EQ(batch_(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel,
                     out.errest.data(), out.value.data(), out.status.data()),
              0);
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(out.status[row], 2.0) << c.n << " " << c.nu << " " << c.maxevl;
      EXPECT_EQ(out.value[row], 0.0);
      EXPECT_EQ(out.errest[row], 1.0);
    }
  }
  // A huge budget saturates at the 32-bit limit; the tolerance ends the call.
  double n = 3, nu = 3, maxevl = 1e300;
  Outputs out(2);
  batch_(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, out.errest.data(),
         out.value.data(), out.status.data());
  EXPECT_EQ(out.status[0], 0.0);
  // All correlations are zero here, so the orthant is 1/8 by symmetry.
  EXPECT_NEAR(out.value[0], 0.125, 1e-4);
}

TEST_P(HostSubregion, IdenticalRowsGiveIdenticalResults) {
  double nrow = 2, n = 4, nu = 3, maxevl = 30000, epsabs = 1e-6, epsrel = 0;
  // The second four entries repeat the first four. Anything row 0 left behind that influenced row
  // 1 would show as differing bits.
  double lower[8] = {-1, -1.5, -2, 0.2, -1, -1.5, -2, 0.2};
  double upper[8] = {1, 1.5, 0, 2, 1, 1.5, 0, 2};
  double infi[8] = {2, 2, 1, 0, 2, 2, 1, 0};
  double corr[6] = {0.3, -0.2, 0.4, 0.1, 0.25, -0.3};
  Outputs out(2);
  batch_(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, out.errest.data(),
         out.value.data(), out.status.data());
  EXPECT_TRUE(same_bits(out.value[0], out.value[1]));
  EXPECT_TRUE(same_bits(out.errest[0], out.errest[1]));
  EXPECT_EQ(out.status[0], out.status[1]);
}

TEST_P(HostSubregion, TheRoutineItselfIsNotExported) {
  EXPECT_EQ(lib_->symbol("sadmvt_"), nullptr);
  EXPECT_EQ(lib_->symbol("adapt_"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HostSubregion,
                         ::testing::Values(std::make_pair(ormid_test::kMvtPath, "dllsadmvt"),
                                           std::make_pair(ormid_test::kMvt1Path, "_dllsadmvt")));

TEST(HostSubregionLibraries, BothLibrariesAgreeToTheBit) {
  HostLibrary mvt(ormid_test::kMvtPath), mvt1(ormid_test::kMvt1Path);
  auto a = mvt.function<Batch>("dllsadmvt");
  auto b = mvt1.function<Batch>("_dllsadmvt");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each library exports the routine under its own spelling only, so a host cannot swap one for
  // the other without changing the name.
  EXPECT_EQ(mvt.symbol("_dllsadmvt"), nullptr);
  EXPECT_EQ(mvt1.symbol("dllsadmvt"), nullptr);
  // The only call in these tests with a nonzero relative tolerance.
  double nrow = 1, n = 5, nu = 6, maxevl = 50000, epsabs = 1e-5, epsrel = 1e-3;
  double lower[5] = {-1, -2, -0.5, -1, 0}, upper[5] = {1, 0.5, 2, 1.5, 1};
  double infi[5] = {2, 2, 2, 0, 1};
  double corr[10] = {0.1, 0.2, 0.3, -0.1, 0.2, 0.15, 0.05, -0.2, 0.1, 0.3};
  Outputs x(1), y(1);
  a(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, x.errest.data(),
    x.value.data(), x.status.data());
  b(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, y.errest.data(),
    y.value.data(), y.status.data());
  EXPECT_TRUE(same_bits(x.value[0], y.value[0]));
  EXPECT_TRUE(same_bits(x.errest[0], y.errest[0]));
  EXPECT_EQ(x.status[0], y.status[0]);
  // Two refusals would agree to the bit with value 0, and two unwritten outputs with -9; a
  // positive value rules out both.
  EXPECT_GT(x.value[0], 0.0);
}

}  // namespace
