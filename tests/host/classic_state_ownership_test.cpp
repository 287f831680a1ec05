// libormid-mvt and libormid-mvt1 loaded into one process with RTLD_GLOBAL:
// each library's classic methods draw from their own generator, starting at
// its load-time state, and each keeps its own separation-integrand state.
// A program of its own, because the generators must never have drawn a
// number before.
#include <gtest/gtest.h>

#include "host_library.h"

namespace {

using ormid_test::HostLibrary;
using Batch = int (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                      double*, double*, double*, double*, double*);
using Fncmvt = double (*)(int*, int*, double*, int*, double*, double*, double*, int*, int*,
                          double*, double*);

struct Row {
  double value, errest, status;
};

// One trivariate t orthant by the crude Monte Carlo method.
Row crude_orthant(Batch batch) {
  double nrow = 1, n = 3, nu = 4, lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0};
  double infi[3] = {0, 0, 0}, corr[3] = {0.5, 0.5, 0.5}, maxevl = 2000, epsabs = 1e-9,
         epsrel = 0;
  Row r{};
  batch(&nrow, &n, &nu, lower, upper, infi, corr, &maxevl, &epsabs, &epsrel, &r.errest, &r.value,
        &r.status);
  return r;
}

// Sets up a bivariate orthant with correlation rho and returns the integrand
// at the middle of its one coordinate.
double setup_and_evaluate(Fncmvt f, double rho, bool setup) {
  int n = 2, nu = 3, infi[2] = {0, 0}, infis = 0, selector = setup ? 1 : 0, dim = 1;
  double corr[1] = {rho}, lower[2] = {0, 0}, upper[2] = {0, 0}, d = 0, e = 0, x[1] = {0.5};
  if (setup) return f(&selector, &n, nullptr, &nu, corr, lower, upper, infi, &infis, &d, &e);
  return f(&selector, &dim, x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
           nullptr);
}

TEST(ClassicStateOwnership, EachLibraryOwnsItsGeneratorAndIntegrand) {
  HostLibrary mvt(ormid_test::kMvtPath, RTLD_NOW | RTLD_GLOBAL);
  HostLibrary mvt1(ormid_test::kMvt1Path, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_TRUE(mvt.loaded() && mvt1.loaded());
  auto crude = mvt.function<Batch>("dllranmvt");
  auto crude1 = mvt1.function<Batch>("_dllranmvt");
  auto fnc = mvt.function<Fncmvt>("fncmvt_0_");
  auto fnc1 = mvt1.function<Fncmvt>("fncmvt_0_");
  ASSERT_TRUE(crude && crude1 && fnc && fnc1);
  ASSERT_NE(reinterpret_cast<void*>(fnc), reinterpret_cast<void*>(fnc1));

  // Both generators start at the same load-time state: the first calls
  // agree to the bit, and each library's second call moves on by itself.
  const Row a = crude_orthant(crude);
  const Row b = crude_orthant(crude1);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.errest, b.errest);
  EXPECT_NEAR(a.value, 0.25, 5 * a.errest + 1e-3);
  const Row a2 = crude_orthant(crude);
  EXPECT_NE(a2.value, a.value);
  const Row b2 = crude_orthant(crude1);
  EXPECT_EQ(b2.value, a2.value);

  // A setup in one library does not reach the other's integrand.
  setup_and_evaluate(fnc, 0.5, true);
  setup_and_evaluate(fnc1, -0.5, true);
  const double in_mvt = setup_and_evaluate(fnc, 0, false);
  const double in_mvt1 = setup_and_evaluate(fnc1, 0, false);
  setup_and_evaluate(fnc, -0.5, true);
  EXPECT_EQ(setup_and_evaluate(fnc, 0, false), in_mvt1);
  EXPECT_NE(in_mvt, in_mvt1);
}

}  // namespace
