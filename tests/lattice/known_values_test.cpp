// mvtdst_ on problems whose probability is known independently: orthants
// in closed form (1/4 + asin(r)/(2 pi) for two variables, 1/8 + the sum of
// asin(r(i, j))/(4 pi) for three; the same for every central t, whose
// orthants do not depend on the radial scale) and product-correlation
// problems by one- and two-dimensional integration (product_reference.h),
// among them nearly singular matrices and rare events. Whatever the
// budget, status 0 must come with a finite error estimate that covers the
// actual error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lattice_host.h"
#include "product_reference.h"

namespace {

using ormid_test::LatticeHost;
using ormid_test::LatticeResult;
using ormid_test::ProductProblem;

const LatticeHost& host() {
  static const LatticeHost h(ormid_test::kMvt2Path);
  return h;
}

struct KnownCase {
  std::string name;
  int n, nu;
  std::vector<double> lower, upper;
  std::vector<int> infi;
  std::vector<double> corr, dl;
  double reference;
  int maxevl;
  double epsabs, epsrel;
};

std::string named(const char* format, double x, int m) {
  char text[64];
  std::snprintf(text, sizeof text, format, x, m);
  return text;
}

KnownCase orthant(const std::string& name, int nu, const std::vector<double>& corr, int maxevl,
                  double epsabs) {
  const int n = corr.size() == 1 ? 2 : 3;
  double reference = 0.25 + std::asin(corr[0]) / (2 * M_PI);
  if (n == 3) reference = 0.125 + (std::asin(corr[0]) + std::asin(corr[1]) + std::asin(corr[2])) / (4 * M_PI);
  return {name, n, nu, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
          std::vector<int>(n, 1), corr, std::vector<double>(n, 0.0), reference, maxevl, epsabs, 0.0};
}

KnownCase product(const std::string& name, const ProductProblem& p, int maxevl, double epsabs,
                  double epsrel) {
  return {name, p.n, p.nu, p.lower, p.upper, p.infi, p.corr(), p.dl,
          ormid_test::product_reference(p), maxevl, epsabs, epsrel};
}

// P(all X_i > c) with every correlation 1/2.
ProductProblem equicorrelated_tail(int n, int nu, double c) {
  ProductProblem p;
  p.n = n;
  p.nu = nu;
  p.lower.assign(n, c);
  p.upper.assign(n, 0.0);
  p.infi.assign(n, 1);
  p.dl.assign(n, 0.0);
  p.l.assign(n, std::sqrt(0.5));
  return p;
}

ProductProblem nearly_singular(int nu) {
  ProductProblem p;
  p.n = 5;
  p.nu = nu;
  p.l = {0.9999995, 0.9999995, 0.7, -0.4, 0.2};  // r(1, 2) = 0.999999
  p.lower = {-0.5, -1.0, -1.5, 0.3, -2.0};
  p.upper = {1.2, 0.8, 1.0, 0.0, 1.5};
  p.infi = {2, 2, 2, 1, 0};
  p.dl.assign(5, 0.0);
  return p;
}

ProductProblem ordinary(int nu) {
  ProductProblem p;
  p.n = 6;
  p.nu = nu;
  p.l = {0.3, -0.5, 0.8, 0.6, 0.1, -0.7};
  p.lower = {-1.0, -0.7, -1.2, 0.0, -2.0, -0.4};
  p.upper = {1.1, 1.5, 0.9, 0.0, 1.0, 1.8};
  p.infi = {2, 2, 2, 1, 0, 2};
  p.dl.assign(6, 0.0);
  return p;
}

std::vector<KnownCase> cases() {
  std::vector<KnownCase> c;
  // Nearly dependent pairs: joined as if |r| were 1, they came back 0.5
  // (or 0) with error 2e-16, off by up to 3e-4.
  for (int nu : {0, 3, 8})
    for (double r : {0.999998, -0.9999995, 1 - 1e-12})
      c.push_back(orthant(named("pair r %.12g nu %d", r, nu), nu, {r}, 1000, 1e-6));
  // The same threshold in three variables: with the bias of the joined row
  // unaccounted for, 0.33333 +- 1e-5 came back for 0.33318.
  for (int nu : {0, 4}) {
    c.push_back(orthant("triple 0.999998 nu " + std::to_string(nu), nu, {0.999998, 0.5, 0.5}, 1000000, 1e-5));
    c.push_back(orthant("triple -0.999999 nu " + std::to_string(nu), nu, {-0.999999, 0.5, -0.5}, 1000000, 1e-5));
    c.push_back(orthant("triple 0.99999 nu " + std::to_string(nu), nu, {0.99999, 0.3, 0.3}, 1000000, 1e-5));
  }
  for (int nu : {0, 5}) c.push_back(product("nearly singular nu " + std::to_string(nu), nearly_singular(nu), 500000, 1e-4, 0));
  // t tails of about 1e-6 asked with a relative tolerance: no point of the
  // first pass reached the small radial scales that hold the mass, and 0
  // came back with error 0 and status 0.
  const struct {
    int n;
    double c;
  } tails[] = {{3, 60}, {5, 45}, {10, 30}, {20, 25}};
  for (const auto& t : tails) {
    const ProductProblem p = equicorrelated_tail(t.n, 3, t.c);
    for (int maxevl : {1000, 100000, 2000000})
      c.push_back(product("t tail n " + std::to_string(t.n) + " budget " + std::to_string(maxevl), p, maxevl, 0, 1e-3));
    // With an absolute tolerance the first pass's tiny values "met" it,
    // with an error far below the probability every point had missed.
    for (double epsabs : {1e-5, 1e-6, 1e-7})
      c.push_back(product(named("t tail epsabs %g n %d", epsabs, t.n), p, 100000, epsabs, 0));
  }
  c.push_back(product("normal tail n 5", equicorrelated_tail(5, 0, 4.0), 200000, 0, 1e-3));
  c.push_back(product("normal tail n 3", equicorrelated_tail(3, 0, 5.0), 200000, 0, 1e-3));
  for (int nu : {0, 2, 9}) c.push_back(product("ordinary nu " + std::to_string(nu), ordinary(nu), 200000, 1e-5, 0));
  return c;
}

TEST(LatticeKnownValues, StatusZeroOnlyWithAnErrorThatCoversTheActualError) {
  ASSERT_TRUE(host().ok());
  int converged = 0;
  for (const KnownCase& k : cases()) {
    const LatticeResult r =
        host().solve(k.n, k.nu, k.lower, k.upper, k.infi, k.corr, k.maxevl, k.epsabs, k.epsrel, k.dl);
    const double error = std::fabs(r.value - k.reference);
    SCOPED_TRACE(testing::Message() << k.name << ": value " << r.value << " reference "
                                    << k.reference << " errest " << r.errest << " status "
                                    << r.status << " evaluations " << r.evaluations);
    if (std::getenv("ORMID_LATTICE_VERBOSE"))
      std::fprintf(stderr, "%-32s value %.10g ref %.10g err %.2e errest %.2e status %d evals %d\n",
                   k.name.c_str(), r.value, k.reference, error, r.errest, r.status, r.evaluations);
    EXPECT_GE(r.value, 0.0);
    EXPECT_LE(r.value, 1.0);
    EXPECT_TRUE(std::isfinite(r.errest));
    ASSERT_LE(r.status, 1);
    // An answer that sampling gave is never exact.
    if (r.evaluations > 0) {
      EXPECT_GT(r.errest, 0.0);
    }
    if (r.status == 0) {
      ++converged;
      // The references are good to about 1e-11 of their value.
      EXPECT_LE(error, r.errest + 1e-11 * k.reference + 1e-17);
    }
  }
  EXPECT_GT(converged, 10);
}

// Answers that sampling proves: an integrand that is the same at every
// point, or a probability that one variable alone bounds by 0.
TEST(LatticeKnownValues, ExactAnswersStayExact) {
  struct Case {
    const char* name;
    int nu;
    std::vector<double> lower, upper;
    std::vector<int> infi;
    std::vector<double> corr;
    double value;
  };
  const Case cases[] = {
      {"independent normal box", 0, {-1, -1, -1}, {1, 2, 0.5}, {2, 2, 2}, {0, 0, 0}, -1},
      {"independent t orthant", 4, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, 0.125},
      {"normal tail beyond the normal range", 0, {40, 40, 40}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, 0},
      {"an empty interval", 3, {-1, 1, -1}, {1, -1, 1}, {2, 2, 2}, {0.5, 0.5, 0.5}, 0},
  };
  for (const Case& c : cases) {
    const LatticeResult r = host().solve(3, c.nu, c.lower, c.upper, c.infi, c.corr, 100000, 0, 1e-3);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.errest, 0.0) << c.name;
    EXPECT_EQ(r.evaluations, 496) << c.name;
    if (c.value >= 0) {
      EXPECT_EQ(r.value, c.value) << c.name;
    }
  }
}

}  // namespace
