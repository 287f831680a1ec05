// The lattice integrator ends within its evaluation budget (or its first
// pass) for the worst inputs: limits that are not numbers, tolerances of 0,
// budgets at the 32-bit limits, degrees of freedom at the 32-bit limit.
// Counts come from ptblck_ and from a counting integrand given to mvkbrv_.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include "host_library.h"
#include "ormid/lattice.h"

namespace {

using Mvtdst = decltype(&mvtdst_);
using Mvkbrv = decltype(&mvkbrv_);

class LatticeTermination : public ::testing::Test {
 protected:
  ormid_test::HostLibrary lib{ormid_test::kMvtPath};
  Mvtdst mvtdst = lib.function<Mvtdst>("mvtdst_");
  Mvkbrv mvkbrv = lib.function<Mvkbrv>("mvkbrv_");
  int* ptblck = static_cast<int*>(lib.symbol("ptblck_"));

  // A three-variable problem with the given limits and run parameters.
  struct Run {
    int status;
    double value, errest;
    int evaluations;
  };
  Run solve(double lo, double hi, int nu, int maxevl, double epsabs, double epsrel) {
    int n = 3;
    double lower[3] = {lo, lo, lo}, upper[3] = {hi, hi, hi}, dl[3] = {0, 0, 0};
    int infi[3] = {2, 2, 2};
    double corr[3] = {0.3, 0.2, 0.1};
    Run r{-1, 0, 0, 0};
    mvtdst(&n, &nu, lower, upper, infi, corr, dl, &maxevl, &epsabs, &epsrel, &r.errest, &r.value,
           &r.status);
    r.evaluations = *ptblck;
    return r;
  }
};

// The first pass always runs; each later pass only when it fits the budget.
TEST_F(LatticeTermination, EvaluationsStayWithinTheBudgetOrTheFirstPass) {
  ASSERT_NE(mvtdst, nullptr);
  ASSERT_NE(ptblck, nullptr);
  const int first_pass = solve(-1, 1, 0, 0, 0, 0).evaluations;
  ASSERT_GT(first_pass, 0);
  struct Case {
    const char* what;
    int nu, maxevl;
  };
  const Case cases[] = {
      {"normal, zero tolerance", 0, 20000},   {"t, zero tolerance", 5, 20000},
      {"budget INT32_MIN", 0, INT32_MIN},     {"budget -1", 3, -1},
      {"nu INT32_MIN", INT32_MIN, 20000},     {"largest nu of the t case", 100000, 2000},
  };
  for (const Case& c : cases) {
    const Run r = solve(-1, 1, c.nu, c.maxevl, 0, 0);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_LE(r.evaluations, c.maxevl > first_pass ? c.maxevl : first_pass) << c.what;
    EXPECT_GE(r.evaluations, first_pass) << c.what;
  }
  // Degrees of freedom beyond the t case cost nothing per point: whether
  // solved or refused, the call stays within the same bound.
  const Run r = solve(-1, 1, INT32_MAX, 20000, 0, 0);
  EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status;
  EXPECT_LE(r.evaluations, 20000);
}

// An estimate that is not a number ends the integration after one pass even
// with the largest budget and a tolerance no estimate meets, and is never
// reported as converged.
TEST_F(LatticeTermination, LimitsThatAreNotNumbersEndAfterOnePass) {
  ASSERT_NE(mvtdst, nullptr);
  const int first_pass = solve(-1, 1, 0, 0, 0, 0).evaluations;
  for (int nu : {0, 4}) {
    const Run r = solve(NAN, 1, nu, INT32_MAX, 0, 0);
    EXPECT_EQ(r.status, 1) << nu;
    EXPECT_EQ(r.evaluations, first_pass) << nu;
  }
}

int g_calls = 0;
int counting_integrand(int*, double*, int* nfun, double* f) {
  ++g_calls;
  for (int k = 0; k < *nfun; ++k) f[k] = 0.5;
  return 0;
}
int nan_integrand(int*, double*, int* nfun, double* f) {
  ++g_calls;
  for (int k = 0; k < *nfun; ++k) f[k] = NAN;
  return 0;
}
// Never settles: the variance between replicates stays large.
int rough_integrand(int*, double* x, int* nfun, double* f) {
  ++g_calls;
  for (int k = 0; k < *nfun; ++k) f[k] = x[0] < 0.3 ? 1e6 : -x[0];
  return 0;
}

// mvkbrv_ reports exactly the evaluations it made, and they stay within
// the budget or the first pass, fresh or continued.
TEST_F(LatticeTermination, DriverCountsMatchTheIntegrandAndTheBudget) {
  ASSERT_NE(mvkbrv, nullptr);
  struct Case {
    const char* what;
    ormid_lattice_integrand f;
    int dim, maxevl, nfun;
  };
  const Case cases[] = {
      {"rough, 1 dim", rough_integrand, 1, 30000, 1},
      {"rough, 100 dims", rough_integrand, 100, 5000, 1},
      {"not a number", nan_integrand, 4, INT32_MAX, 1},
      {"5000 integrands", counting_integrand, 2, 2000, 5000},
      {"budget INT32_MIN", rough_integrand, 3, INT32_MIN, 1},
  };
  static double values[5000];
  for (const Case& c : cases) {
    int dim = c.dim, evals = 0, maxevl = c.maxevl, nfun = c.nfun, status = -1;
    double epsabs = 0, epsrel = 0, errest = 0;
    g_calls = 0;
    mvkbrv(&dim, &evals, &maxevl, &nfun, c.f, &epsabs, &epsrel, &errest, values, &status);
    const int first = g_calls;
    EXPECT_EQ(evals, g_calls) << c.what;
    if (c.f != counting_integrand) {
      EXPECT_NE(status, 0) << c.what;
    }
    // Continue the same integration with a fresh budget.
    evals = -1;
    g_calls = 0;
    mvkbrv(&dim, &evals, &maxevl, &nfun, c.f, &epsabs, &epsrel, &errest, values, &status);
    EXPECT_EQ(evals, g_calls) << c.what;
    EXPECT_LE(static_cast<int64_t>(g_calls), c.maxevl > first ? static_cast<int64_t>(c.maxevl)
                                                              : static_cast<int64_t>(first) * 2)
        << c.what;
  }
}

}  // namespace
