// The classic exports as a host sees them: batch functions of both
// libraries, the routine-level exports, host value conversion and untrusted
// host values.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "host_library.h"
#include "ormid/batch.h"
#include "ormid/classic.h"
#include "product_correlation_reference.h"

namespace {

using BatchFn = decltype(&dllranmvt);
using Fncmvt0Fn = decltype(&fncmvt_0_);
using MvtsrtFn = decltype(&mvtsrt_);
using PhinvFn = decltype(&phinv_);
using StdjacFn = decltype(&stdjac_);
using StdinvFn = decltype(&stdinv_);

// A batch function is named by library and export, since the same method appears in both
// libraries, with a leading underscore in one of them.
struct BatchCase {
  const char* library;
  const char* name;
};

// Adds the library so that names stay unique, and puts a u before a leading underscore: _dllranmvt
// becomes u_dllranmvt_mvt1.
std::string label(const BatchCase& c) {
  std::string s = std::string(c.name) + (std::string(c.library) == ormid_test::kMvtPath ? "_mvt" : "_mvt1");
  return s[0] == '_' ? "u" + s : s;
}

class ClassicBatch : public ::testing::TestWithParam<BatchCase> {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can call fn_ without
  // checking it.
  void SetUp() override {
    library_ = std::make_unique<ormid_test::HostLibrary>(GetParam().library);
    ASSERT_TRUE(library_->loaded());
    fn_ = library_->function<BatchFn>(GetParam().name);
    ASSERT_NE(fn_, nullptr) << GetParam().name;
  }
  // Must live as long as fn_ is used, because fn_ points to code in this library.
  std::unique_ptr<ormid_test::HostLibrary> library_;
  BatchFn fn_ = nullptr;
};

// Rows of a bivariate orthant problem (n = 2, nu = 3, correlation 0.5),
// whose probability is exactly 1/3.
struct Rows {
  // All limits and codes are 0, and code 0 ignores the lower limit, so a row asks for P(X1 <= 0,
  // X2 <= 0). That is 1/4 + asin(0.5) / (2 pi) = 1/4 + 1/12 = 1/3. Outputs start at -1, which no
  // valid result has, so an entry left unwritten shows.
  explicit Rows(int rows) : lower(2 * rows, 0), upper(2 * rows, 0), infi(2 * rows, 0),
                            errest(rows, -1), value(rows, -1), status(rows, -1) {}
  std::vector<double> lower, upper, infi, errest, value, status;
};

TEST_P(ClassicBatch, IdenticalRowsGetDifferentHonestEstimates) {
  Rows r(3);
  double nrow = 3, n = 2, nu = 3, corr = 0.5, maxevl = 100000, epsabs = 1e-4, epsrel = 0;
  EXPECT_EQ(fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl,
                &epsabs, &epsrel, r.errest.data(), r.value.data(), r.status.data()),
            0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.status[i], 0.0) << i;
    EXPECT_LE(r.errest[i], 1e-4) << i;
    // The reported error is an estimate and not a strict bound, so twice its size is allowed.
    EXPECT_NEAR(r.value[i], 1.0 / 3, 2 * r.errest[i]) << i;
  }
  // Equal values would mean that the random state starts again in each row instead of running on
  // through the batch.
  EXPECT_NE(r.value[0], r.value[1]);
  EXPECT_NE(r.value[1], r.value[2]);
}

TEST_P(ClassicBatch, HostValuesAreTruncatedAndOutOfRangeRowsReported) {
  // n = 2.99 is dimension 2; nu = 0.5 truncates to 0, below the methods'
  // range: every row reports value 0, error 1, status 2.
  Rows r(2);
  // nrow = 2.7 truncates to 2, so both rows must be filled.
  double nrow = 2.7, n = 2.99, nu = 0.5, corr = 0.5, maxevl = 10000, epsabs = 1e-3, epsrel = 0;
  fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl, &epsabs,
      &epsrel, r.errest.data(), r.value.data(), r.status.data());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.status[i], 2.0);
    EXPECT_EQ(r.value[i], 0.0);
    EXPECT_EQ(r.errest[i], 1.0);
  }
  // Dimension 21, and a host dimension that is not a number (0).
  for (double bad_n : {21.0, double(NAN)}) {
    // Dimension 21 is one above the largest that TwentyVariables solves. Its correlations number
    // 21 * 20 / 2 = 210, so the arrays are long enough even if they were read.
    std::vector<double> lower(21, -1), upper(21, 1), infi(21, 2), corr21(210, 0.1);
    double one = 1, dof = 4, e = -1, v = -1, st = -1;
    fn_(&one, &bad_n, &dof, lower.data(), upper.data(), infi.data(), corr21.data(), &maxevl,
        &epsabs, &epsrel, &e, &v, &st);
    EXPECT_EQ(st, 2.0) << bad_n;
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(e, 1.0);
  }
}

TEST_P(ClassicBatch, CodeMinusAHalfMeansUpToTheUpperLimit) {
  // Codes -0.5 truncate to 0: the orthant again, not a doubly infinite
  // variable.
  Rows r(1);
  r.infi = {-0.5, -0.5};
  double nrow = 1, n = 2, nu = 3, corr = 0.5, maxevl = 100000, epsabs = 1e-4, epsrel = 0;
  fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl, &epsabs,
      &epsrel, r.errest.data(), r.value.data(), r.status.data());
  EXPECT_NEAR(r.value[0], 1.0 / 3, 2 * r.errest[0]);
  // Codes -1: both limits infinite, probability 1.
  r.infi = {-1, -1.5};
  fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl, &epsabs,
      &epsrel, r.errest.data(), r.value.data(), r.status.data());
  // -1.5 truncates to -1 as well. With no finite limit left nothing is estimated, so the result is
  // exact and the comparison needs no tolerance.
  EXPECT_EQ(r.value[0], 1.0);
  EXPECT_EQ(r.errest[0], 0.0);
}

TEST_P(ClassicBatch, UntrustedHostValuesEndWithoutFault) {
  // Not a number, both infinities, values close to the largest double, and the smallest positive
  // one.
  const double bad[] = {NAN, INFINITY, -INFINITY, 1e308, -1e308, 4.9e-324};
  for (double b : bad) {
    Rows r(2);
    // Together with the next two lines this puts b in a lower and an upper limit of each row, and
    // in the first code of row 1.
    r.lower = {b, -1, -1, b};
    r.upper = {1, b, b, 2};
    r.infi = {2, 2, b, 2};
    double nrow = 2, n = 2, nu = 3, corr = 0.3, maxevl = 20000, epsabs = 1e-3, epsrel = 0;
    fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl, &epsabs,
        &epsrel, r.errest.data(), r.value.data(), r.status.data());
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(r.status[i] == 0.0 || r.status[i] == 1.0) << b;
      // Comparisons with NaN are false, so this negated form lets a NaN through where a test for
      // being at least 0 would fail. The 1e-12 leaves room for rounding above 1.
      EXPECT_FALSE(r.value[i] < 0 || r.value[i] > 1 + 1e-12) << b;  // a probability or NaN
    }
  }
  // Huge and infinite budgets and degrees of freedom, tolerance 0: the
  // batch sizes stay within the integer range. A budget of 50000 keeps it
  // short; maxevl = -inf saturates to the smallest integer: one batch.
  for (double budget : {-double(INFINITY), -1.0, 50000.0}) {
    Rows r(1);
    r.lower = {-1, -1};
    r.upper = {1, 1};
    r.infi = {2, 2};
    double nrow = 1, n = 2, nu = 3, corr = 0.3, epsabs = 0, epsrel = 0;
    fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &budget, &epsabs,
        &epsrel, r.errest.data(), r.value.data(), r.status.data());
    // A tolerance of 0 cannot be met, so the status must report that the error is still too large,
    // whatever the budget.
    EXPECT_EQ(r.status[0], 1.0) << budget;
    EXPECT_GT(r.value[0], 0.3);
  }
}

TEST_P(ClassicBatch, NoRowsWriteNothing) {
  Rows r(1);
  // The same outputs serve all four counts, so a write under one of them would still be seen
  // later. 0.99 truncates to 0.
  for (double nrow : {0.0, -3.0, 0.99, double(NAN)}) {
    double n = 2, nu = 3, corr = 0.5, maxevl = 1000, epsabs = 1e-3, epsrel = 0;
    EXPECT_EQ(fn_(&nrow, &n, &nu, r.lower.data(), r.upper.data(), r.infi.data(), &corr, &maxevl,
                  &epsabs, &epsrel, r.errest.data(), r.value.data(), r.status.data()),
              0);
    EXPECT_EQ(r.value[0], -1.0);
    EXPECT_EQ(r.status[0], -1.0);
  }
}

TEST_P(ClassicBatch, TwentyVariables) {
  // The leading 6 is the degrees of freedom and must agree with nu below. The other members start
  // empty and are filled variable by variable.
  ormid_test::ProductProblem p{6, {}, {}, {}, {}};
  for (int i = 0; i < 20; ++i) {
    p.l.push_back(0.4 + 0.02 * i);
    p.lower.push_back(-2.5 - 0.05 * i);
    // Every third variable has only the upper limit 0 and the others have two limits, so the
    // problem mixes both kinds of code.
    p.upper.push_back(i % 3 == 0 ? 0 : 3.0);
    p.infi.push_back(i % 3 == 0 ? 0 : 2);
  }
  const double reference = ormid_test::product_t_probability(p);
  // The reference works with integer codes, but the batch functions take them as doubles.
  std::vector<double> infi(p.infi.begin(), p.infi.end());
  std::vector<double> corr = p.corr();
  double nrow = 1, n = 20, nu = 6, maxevl = 2000000, epsabs = 1e-3, epsrel = 0, e, v, st;
  fn_(&nrow, &n, &nu, p.lower.data(), p.upper.data(), infi.data(), corr.data(), &maxevl, &epsabs,
      &epsrel, &e, &v, &st);
  EXPECT_EQ(st, 0.0);
  // The reference comes from the structure of the correlations and not from a batch function, so
  // this checks the value itself and not just agreement between methods.
  EXPECT_NEAR(v, reference, 2 * e) << reference;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, ClassicBatch,
    ::testing::Values(BatchCase{ormid_test::kMvtPath, "dllranmvt"},
                      BatchCase{ormid_test::kMvtPath, "dllkromvt"},
                      BatchCase{ormid_test::kMvt1Path, "_dllranmvt"},
                      BatchCase{ormid_test::kMvt1Path, "_dllkromvt"}),
    [](const auto& info) { return label(info.param); });

class ClassicRoutines : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    library_ = std::make_unique<ormid_test::HostLibrary>(GetParam());
    ASSERT_TRUE(library_->loaded());
  }
  std::unique_ptr<ormid_test::HostLibrary> library_;
};

// The first argument of the shared entry chooses the task: 1 sets a problem up and 0 evaluates its
// integrand at a point. The setup stays in the library between calls, so it must come first, and
// arguments that a task does not use may be null.
TEST_P(ClassicRoutines, SeparationIntegrandThroughTheSharedEntry) {
  auto fncmvt = library_->function<Fncmvt0Fn>("fncmvt_0_");
  ASSERT_NE(fncmvt, nullptr);
  int one = 1, n = 2, nu = 3, infi[2] = {0, 0}, infis = -1;
  double corr = 0.5, lower[2] = {0, 0}, upper[2] = {0, 0}, d = -1, e = -1;
  EXPECT_EQ(fncmvt(&one, &n, nullptr, &nu, &corr, lower, upper, infi, &infis, &d, &e), 0.0);
  EXPECT_EQ(infis, 0);
  // The first variable runs up to 0, so its interval in probability is from 0 to 0.5.
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(e, 0.5);
  // The integral over [0, 1] is the orthant probability 1/3.
  std::vector<double> x, w;
  ormid_test::composite_rule(0, 1, 10, 16, &x, &w);
  // Once the first variable's interval is known, n variables leave n - 1 to integrate over, here
  // one.
  int zero = 0, dim = 1;
  double integral = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    // Only the point is passed. Limits and correlations come from the setup above.
    integral += w[k] * fncmvt(&zero, &dim, &x[k], nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
  }
  EXPECT_NEAR(integral, 1.0 / 3, 1e-7);
  // Beyond the state's capacity: the setup refuses (2) and changes nothing;
  // an integrand dimension no setup can produce is not a number.
  int big = 21;
  std::vector<double> lo(21, -1), hi(21, 1), c(210, 0);
  std::vector<int> codes(21, 2);
  // Reset to -1, a count that no setup returns, so that a write by the refused call would show.
  infis = -1;
  EXPECT_EQ(fncmvt(&one, &big, nullptr, &nu, c.data(), lo.data(), hi.data(), codes.data(), &infis,
                   &d, &e),
            2.0);
  EXPECT_EQ(infis, -1);
  std::vector<double> point(40, 0.5);
  // Twenty integration variables would need a problem of 21 variables, which the setup has just
  // refused.
  int dim20 = 20;
  EXPECT_TRUE(isnan(fncmvt(&zero, &dim20, point.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr)));
  // The earlier setup is still in place.
  EXPECT_EQ(fncmvt(&zero, &dim, &x[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr),
            fncmvt(&zero, &dim, &x[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr));
}

TEST_P(ClassicRoutines, ScalarFunctions) {
  auto phinv = library_->function<PhinvFn>("phinv_");
  auto stdjac = library_->function<StdjacFn>("stdjac_");
  ASSERT_NE(phinv, nullptr);
  ASSERT_NE(stdjac, nullptr);
  double p = 0.975, zero = 0.0, t = 1.0;
  EXPECT_NEAR(phinv(&p), 1.96, 0.005);
  // The quantile of 0 is minus infinity. The routine returns a finite -8.5 instead, and exactly
  // that value.
  EXPECT_EQ(phinv(&zero), -8.5);
  int nu = 3, nu0 = 0;
  // The result is one over the Student t density at t. With 3 degrees of freedom the density at 1
  // is about 0.2067, which gives 4.84.
  EXPECT_NEAR(stdjac(&nu, &t), 4.84, 0.005);
  // There is no Student t density with 0 degrees of freedom, so the answer must be NaN.
  EXPECT_TRUE(isnan(stdjac(&nu0, &t)));
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassicRoutines,
                         ::testing::Values(ormid_test::kMvtPath, ormid_test::kMvt1Path),
                         [](const auto& info) {
                           return std::string(info.param) == ormid_test::kMvtPath ? "mvt" : "mvt1";
                         });

TEST(ClassicRoutinesMvt, QuantileAndReduction) {
  ormid_test::HostLibrary mvt(ormid_test::kMvtPath);
  auto stdinv = mvt.function<StdinvFn>("stdinv_");
  auto mvtsrt = mvt.function<MvtsrtFn>("mvtsrt_");
  ASSERT_NE(stdinv, nullptr);
  ASSERT_NE(mvtsrt, nullptr);
  int nu = 5;
  double q = 0.975;
  EXPECT_NEAR(stdinv(&nu, &q), 2.5706, 0.0001);
  // The worked ordering example: variable 3 first, d and e its interval.
  int n = 3, infi[3] = {2, 1, 2}, info[3], infis = -1;
  // With 5 degrees of freedom the intervals have probabilities of about 0.637 for (-1, 1), 0.949
  // for -2 upward and 0.304 for (0.5, 3). The third is the smallest and goes first, with d =
  // T(0.5) = 0.681 and e = T(3) = 0.985.
  double lower[3] = {-1, -2, 0.5}, upper[3] = {1, 0, 3}, corr[3] = {0.3, -0.2, 0.4};
  // cov holds a packed triangle with its diagonal, 3 * 4 / 2 = 6 values, while corr leaves the
  // diagonal out and has 3.
  double y[3], a[3], b[3], cov[6], d, e;
  EXPECT_EQ(mvtsrt(&n, &nu, lower, upper, corr, infi, y, &infis, a, b, info, cov, &d, &e), 0);
  EXPECT_EQ(infis, 0);
  EXPECT_NEAR(d, 0.681, 0.001);
  EXPECT_NEAR(e, 0.985, 0.001);
  // Code and lower limit have moved with the variable: the first place now holds those of variable
  // 3.
  EXPECT_EQ(info[0], 2);
  EXPECT_EQ(a[0], 0.5);
}

}  // namespace

namespace {

// Every classic batch function, in both libraries, reports a correlation
// matrix that is not positive semidefinite as status 3 with value 0 and
// error 1 in each row, as the lattice integrator does.
TEST(ClassicBatchFunctions, NotPositiveSemidefiniteRowsGetStatusThree) {
  for (const char* library : {ormid_test::kMvtPath, ormid_test::kMvt1Path}) {
    ormid_test::HostLibrary lib(library);
    ASSERT_TRUE(lib.loaded());
    const bool mvt = std::string(library) == ormid_test::kMvtPath;
    for (std::string name : {"dllranmvt", "dllkromvt", "dllsadmvt", "dllsphmvt"}) {
      // The second library exports the same functions with a leading underscore.
      if (!mvt) name = "_" + name;
      auto fn = lib.function<BatchFn>(name.c_str());
      ASSERT_NE(fn, nullptr) << name;
      // The determinant is 1 + 2 * 0.9 * 0.9 * (-0.9) - 3 * 0.81 = -2.888, and a positive
      // semidefinite matrix cannot have a negative one. Row 0 has one-sided limits and row 1
      // two-sided ones, so the report must not depend on the limits.
      std::vector<double> lower = {0, 0, 0, -1, -1, -1}, upper = {0, 0, 0, 1, 1, 1},
                          infi = {0, 0, 0, 2, 2, 2}, corr = {0.9, 0.9, -0.9};
      // Starting at -1 shows whether each row was reported or the loop stopped at the first bad
      // one.
      std::vector<double> errest(2, -1), value(2, -1), status(2, -1);
      double nrow = 2, n = 3, nu = 3, maxevl = 100000, epsabs = 1e-4, epsrel = 0;
      fn(&nrow, &n, &nu, lower.data(), upper.data(), infi.data(), corr.data(), &maxevl, &epsabs,
         &epsrel, errest.data(), value.data(), status.data());
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(status[i], 3.0) << name << " row " << i;
        EXPECT_EQ(value[i], 0.0) << name << " row " << i;
        EXPECT_EQ(errest[i], 1.0) << name << " row " << i;
      }
    }
  }
}

// The setup entry reports such a matrix as 3; a variable that copies
// another is counted as needing no integration.
TEST(ClassicRoutinesMvt, SetupReportsIllPosedAndDependentVariables) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  auto fncmvt = lib.function<Fncmvt0Fn>("fncmvt_0_");
  ASSERT_NE(fncmvt, nullptr);
  int one = 1, n = 3, nu = 3, infi[3] = {0, 0, 0}, infis = -1;
  double lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0}, d = -1, e = -1;
  double indefinite[3] = {0.9, 0.9, -0.9};
  EXPECT_EQ(fncmvt(&one, &n, nullptr, &nu, indefinite, lower, upper, infi, &infis, &d, &e), 3.0);
  // X2 = X1: one integration variable left of three, P(X1 <= 0, X3 <= 0)
  // remains to integrate.
  double copy[3] = {1.0, 0.5, 0.5};
  EXPECT_EQ(fncmvt(&one, &n, nullptr, &nu, copy, lower, upper, infi, &infis, &d, &e), 0.0);
  EXPECT_EQ(infis, 1);
  // n - infis - 1 = 1 coordinate integrates to 1/3 (the orthant with
  // correlation 0.5); a host that counts the codes (three finite, so two
  // coordinates) gets not-a-number, not values that integrate to 0.314.
  std::vector<double> x, w;
  ormid_test::composite_rule(0, 1, 10, 16, &x, &w);
  int zero = 0, dim = 1, by_codes = 2;
  double integral = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    integral += w[k] * fncmvt(&zero, &dim, &x[k], nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
  }
  EXPECT_NEAR(integral, 1.0 / 3, 1e-7);
  const double point[2] = {0.3, 0.6};
  EXPECT_TRUE(isnan(fncmvt(&zero, &by_codes, const_cast<double*>(point), nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr)));
  int n2 = 2;
  double copy2 = 1.0;
  EXPECT_EQ(fncmvt(&one, &n2, nullptr, &nu, &copy2, lower, upper, infi, &infis, &d, &e), 0.0);
  EXPECT_EQ(infis, 1);
  EXPECT_EQ(e - d, 0.5);
}

}  // namespace
