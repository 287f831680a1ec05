// The routine-level exports of the lattice integrator as a host calls them,
// and their handling of arguments beyond the fixed capacities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host_library.h"
#include "ormid/lattice.h"
#include "reference_math.h"

namespace {

struct Exports {
  ormid_test::HostLibrary lib{ormid_test::kMvt2Path};
  decltype(&::mvints_) ints = lib.function<decltype(&::mvints_)>("mvints_");
  decltype(&::mvsubr_) subr = lib.function<decltype(&::mvsubr_)>("mvsubr_");
  decltype(&::mvsubr_0_) subr0 = lib.function<decltype(&::mvsubr_0_)>("mvsubr_0_");
  decltype(&::mvsort_) sort = lib.function<decltype(&::mvsort_)>("mvsort_");
  decltype(&::mvswap_) swap = lib.function<decltype(&::mvswap_)>("mvswap_");
  decltype(&::mvsswp_) sswp = lib.function<decltype(&::mvsswp_)>("mvsswp_");
  decltype(&::mvlims_) lims = lib.function<decltype(&::mvlims_)>("mvlims_");
  decltype(&::mvtdns_) tdns = lib.function<decltype(&::mvtdns_)>("mvtdns_");
  decltype(&::mvspcl_) spcl = lib.function<decltype(&::mvspcl_)>("mvspcl_");
  decltype(&::mvvlsb_) vlsb = lib.function<decltype(&::mvvlsb_)>("mvvlsb_");
  decltype(&::mvchnv_) chnv = lib.function<decltype(&::mvchnv_)>("mvchnv_");
  decltype(&::mvchnc_) chnc = lib.function<decltype(&::mvchnc_)>("mvchnc_");
  decltype(&::mvkrsv_) krsv = lib.function<decltype(&::mvkrsv_)>("mvkrsv_");
  decltype(&::mvuni_) uni = lib.function<decltype(&::mvuni_)>("mvuni_");
};

const Exports& ex() {
  static const Exports e;
  return e;
}

TEST(LatticeRoutines, AllPresent) {
  const Exports& e = ex();
  for (const void* f : {(const void*)e.ints, (const void*)e.subr, (const void*)e.subr0, (const void*)e.sort,
                        (const void*)e.swap, (const void*)e.sswp, (const void*)e.lims, (const void*)e.tdns,
                        (const void*)e.spcl, (const void*)e.vlsb, (const void*)e.chnv, (const void*)e.chnc,
                        (const void*)e.krsv, (const void*)e.uni})
    EXPECT_NE(f, nullptr);
}

TEST(LatticeRoutines, SetupThenIntegrandThroughBothEntries) {
  // Three independent variables: the integrand is the product of the three
  // interval probabilities at every point.
  int n = 3, nu = 0, nd = -1, status = -1;
  double corr[3] = {0, 0, 0}, lower[3] = {-1, -0.5, 0}, upper[3] = {1, 2, 3}, dl[3] = {0, 0, 0};
  int infi[3] = {2, 2, 2};
  double value = -1, errest = -1;
  ex().ints(&n, &nu, corr, lower, upper, dl, infi, &nd, &value, &errest, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(nd, 2);
  double x[2] = {0.3, 0.8}, fs[1] = {-1};
  int one = 1;
  ex().subr(&nd, x, &one, fs);
  auto P = [](double a, double b) { return double(ormid_test::normal_cdf_ref(b) - ormid_test::normal_cdf_ref(a)); };
  EXPECT_NEAR(fs[0], P(-1, 1) * P(-0.5, 2) * P(0, 3), 1e-15);
  int selector = 7;  // any selector but 1 evaluates
  double fs2[1] = {-1};
  ex().subr0(&selector, &nd, x, &one, fs2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr);
  EXPECT_EQ(fs2[0], fs[0]);
  // A dimension that does not fit the state gives 0, reading nothing.
  int huge = 1000;
  ex().subr(&huge, x, &one, fs2);
  EXPECT_EQ(fs2[0], 0.0);
  // A setup beyond the capacity: status 2.
  int big = 101;
  ex().ints(&big, &nu, corr, lower, upper, dl, infi, &nd, &value, &errest, &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(nd, 0);
}

TEST(LatticeRoutines, SmallRoutines) {
  double x = 1.5, y = -2.5;
  ex().sswp(&x, &y);
  EXPECT_EQ(x, -2.5);
  EXPECT_EQ(y, 1.5);
  double a = 1, b = -1, d, e;
  int code = 2;
  ex().lims(&a, &b, &code, &d, &e);
  EXPECT_EQ(d, e);
  EXPECT_NEAR(d, double(ormid_test::normal_cdf_ref(1)), 1e-15);
  int nu0 = 0, nu1 = 1;
  double ten = 10, zero = 0;
  EXPECT_EQ(ex().tdns(&nu0, &ten), 0.0);
  EXPECT_EQ(ex().tdns(&nu1, &zero), 1 / 3.141592653589793);
  int nu5 = 5;
  double half = 0.5;
  const double median = ex().chnv(&nu5, &half);
  // The median of chi-square with 5 degrees of freedom is 4.351460191.
  EXPECT_NEAR(median, std::sqrt(4.351460191), 2e-6);
  // One correction step from a nearby start moves toward the quantile.
  double lkn = std::log(1 / (std::pow(2.0, 1.5) * std::tgamma(2.5))), start = 2.0;
  EXPECT_LT(std::fabs(ex().chnc(&lkn, &nu5, &half, &start) - median), std::fabs(start - median));
  // From a start that is already the root (nu = 100000, 1 - p = 1e-12) the
  // exported step stays there (it went to 186.637).
  double far_lkn = -525641.0891523886, near_one = 0.999999999999, root = 311.26569013678267;
  int nu_large = 100000;
  EXPECT_EQ(ex().chnc(&far_lkn, &nu_large, &near_one, &root), 311.26569013678267);
  for (int i = 0; i < 1000; ++i) {
    const double u = ex().uni();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(LatticeRoutines, CapacityGuards) {
  // mvsort_ beyond 100 variables touches nothing but nd and status.
  int n = 200, reorder = 1, nd = -1, status = -1;
  double dummy[1] = {7};
  int idummy[1] = {7};
  ex().sort(&n, dummy, dummy, dummy, dummy, idummy, dummy, &reorder, &nd, dummy, dummy, dummy, dummy, idummy,
            &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(nd, 0);
  EXPECT_EQ(dummy[0], 7.0);
  // mvswap_ outside 1 <= p < q <= n <= 100 does nothing.
  double v[2] = {1, 2}, w[2] = {3, 4}, dl[2] = {5, 6}, cov[3] = {1, 0.5, 1};
  int infi[2] = {0, 1};
  for (auto pq : {std::pair<int, int>{2, 1}, {0, 2}, {1, 3}, {1, 1}}) {
    int p = pq.first, q = pq.second, order = 2;
    ex().swap(&p, &q, v, w, dl, infi, &order, cov);
    EXPECT_EQ(v[0], 1.0);
  }
  int p = 1, q = 2, order = 2;
  ex().swap(&p, &q, v, w, dl, infi, &order, cov);
  EXPECT_EQ(v[0], 2.0);
  EXPECT_EQ(infi[0], 1);
  // mvvlsb_ beyond 100 rows: 0 without reading.
  int rows = 101, ny = -1;
  double r = 1, di, ei;
  EXPECT_EQ(ex().vlsb(&rows, dummy, &r, dummy, idummy, dummy, dummy, dummy, dummy, &di, &ei, &ny), 0.0);
  EXPECT_EQ(ny, 0);
}

int mean_of_first(int*, double* x, int* nfun, double* f) {
  for (int k = 0; k < *nfun; ++k) f[k] = x[0] * x[0];
  return 0;
}

TEST(LatticeRoutines, OneReplicateInOneDimension) {
  // dim = 1: the permutation is the identity; the tent-transformed shifted
  // rule with antithetic pairs integrates x^2 (integral 1/3) closely.
  int dim = 1, size = 2053, nfun = 1;
  double vk[1] = {1.0 / 2053}, values[1], x[1], r[1], fs[1];
  int pr[1] = {-9};
  ex().krsv(&dim, values, &size, vk, &nfun, mean_of_first, x, r, pr, fs);
  EXPECT_EQ(pr[0], 1);
  EXPECT_NEAR(values[0], 1.0 / 3.0, 1e-6);
}

}  // namespace
