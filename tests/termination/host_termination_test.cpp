// Calls whose work grows with an input return for the largest inputs a host
// can send: degrees of freedom at the 32-bit limit in the t series (about
// nu/2 terms), radial probabilities of large dimensions and degrees of
// freedom, and rule engine parameters whose recurrence has no zeros to find.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include "host_library.h"
#include "ormid/batch.h"
#include "ormid/quad.h"
#include "ormid/spherical.h"

namespace {

using Mvstdt = double (*)(int*, double*);
using Mvbvtl = double (*)(int*, double*, double*, double*);

// The t series are finite sums of about nu/2 terms: the largest degrees of
// freedom a test can afford give the normal limit to within 1/nu.
TEST(HostTermination, DistributionSeriesEndForLargeDegreesOfFreedom) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  auto mvstdt = lib.function<Mvstdt>("mvstdt_");
  auto mvbvtl = lib.function<Mvbvtl>("mvbvtl_");
  auto mvphi = lib.function<double (*)(double*)>("mvphi_");
  ASSERT_NE(mvstdt, nullptr);
  for (int nu : {20000001, 20000002}) {
    double t = 1.0;
    EXPECT_NEAR(mvstdt(&nu, &t), mvphi(&t), 1e-6) << nu;
    double h = 0.5, k = -0.3, r = 0.0;
    EXPECT_NEAR(mvbvtl(&nu, &h, &k, &r), mvphi(&h) * mvphi(&k), 1e-6) << nu;
  }
}

// The radial distribution function of the spherical method sums about m/2
// terms; large dimensions and degrees of freedom return a probability.
TEST(HostTermination, RadialProbabilityEndsForLargeArguments) {
  ormid_test::HostLibrary lib(ormid_test::kMvtPath);
  auto sphnct = lib.function<decltype(&sphnct_)>("sphnct_");
  ASSERT_NE(sphnct, nullptr);
  int m = 50;
  for (int nu : {1, 100000, INT32_MAX}) {
    double t = 3.0;
    const double p = sphnct(&m, &nu, &t);
    EXPECT_GE(p, 0.0) << nu;
    EXPECT_LE(p, 1.0) << nu;
  }
}

// The engine returns for parameters whose recurrence gives no zeros to
// bracket (not a number, infinite, alf + bet = -1, far outside the families),
// for any confluence flag and for negative counts, and for large rules.
TEST(HostTermination, GaussEngineReturnsForAnyParameters) {
  ormid_test::HostLibrary lib(ormid_test::kQuadPath);
  auto engine = lib.function<decltype(&dllGaussMaster)>("dllGaussMaster");
  ASSERT_NE(engine, nullptr);
  struct Case {
    double alf, bet, confl;
  };
  const Case cases[] = {
      {NAN, 0, 0},        {0, NAN, 0},     {INFINITY, 0, 0}, {-INFINITY, 0, 1},
      {-0.5, -0.5, 0},    {-3, -7, 0},     {-1, 0, 1},       {1e300, 1e300, 0},
      {-1e300, 0, 1},     {0, 0, NAN},     {0, 0, -1e300},   {4.9e-324, -1, 0},
  };
  static double x[400], w[400];
  for (const Case& c : cases) {
    for (double n : {1.0, 7.0, 400.0}) {
      double alf = c.alf, bet = c.bet, confl = c.confl;
      EXPECT_EQ(engine(&n, &alf, &bet, &confl, x, w), 0) << c.alf << " " << c.bet;
    }
  }
  double n = -2147483648.0, alf = 0, bet = 0, confl = 0;
  EXPECT_EQ(engine(&n, &alf, &bet, &confl, x, w), 0);
}

}  // namespace
