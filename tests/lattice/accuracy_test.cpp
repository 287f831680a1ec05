// Accuracy of mvtdst_ against independent mathematics. With correlations of
// product form R(i, j) = l(i) l(j), X(i) = l(i) Z + s(i) E(i) with Z, E(i)
// independent standard normals and s(i) = sqrt(1 - l(i)^2), so
//   P = int phi(z) prod_i [Phi((hi(i) - l(i) z)/s(i)) - Phi((lo(i) - l(i) z)/s(i))] dz
// for the normal case (limits shifted by -dl), and for the t case the same
// with limits lo(i) u/sqrt(nu) - dl(i), hi(i) u/sqrt(nu) - dl(i), integrated
// further against the chi density of u. Both integrals are computed here by
// composite Gauss-Legendre rules with erfc from the C library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lattice_host.h"

namespace {

using ormid_test::LatticeHost;
using ormid_test::LatticeResult;

const LatticeHost& host() {
  static const LatticeHost h(ormid_test::kMvt2Path);
  return h;
}

// 20-point Gauss-Legendre nodes and weights on [-1, 1].
struct Rule {
  double x[20], w[20];
  Rule() {
    for (int i = 0; i < 20; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / 20.5), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = z;
        for (int k = 2; k <= 20; ++k) {
          const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = 20 * (z * p1 - p0) / (z * z - 1);
        const double step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
};

template <class F>
double composite(F&& f, double a, double b, int panels) {
  static const Rule rule;
  const double h = (b - a) / panels;
  double sum = 0;
  for (int p = 0; p < panels; ++p) {
    const double mid = a + (p + 0.5) * h;
    double s = 0;
    for (int i = 0; i < 20; ++i) s += rule.w[i] * f(mid + 0.5 * h * rule.x[i]);
    sum += s * 0.5 * h;
  }
  return sum;
}

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct Problem {
  int n = 0, nu = 0;
  std::vector<double> lower, upper, dl, l;
  std::vector<int> infi;
  std::vector<double> corr() const {
    std::vector<double> c;
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) c.push_back(l[i] * l[j]);
    return c;
  }
};

// The normal probability of the problem with the limits scaled by `scale`.
double normal_reference(const Problem& p, double scale) {
  auto f = [&](double z) {
    double prod = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    for (int i = 0; i < p.n && prod > 0; ++i) {
      if (p.infi[i] < 0) continue;
      const double s = std::sqrt(1 - p.l[i] * p.l[i]);
      const double hi = p.infi[i] == 1 ? 1.0 : Phi((scale * p.upper[i] - p.dl[i] - p.l[i] * z) / s);
      const double lo = p.infi[i] == 0 ? 0.0 : Phi((scale * p.lower[i] - p.dl[i] - p.l[i] * z) / s);
      prod *= hi > lo ? hi - lo : 0.0;
    }
    return prod;
  };
  return composite(f, -9.0, 9.0, 36);
}

double reference(const Problem& p) {
  if (p.nu < 1) return normal_reference(p, 1.0);
  const double nu = p.nu;
  const double log_norm = (1 - nu / 2) * std::log(2.0) - std::lgamma(nu / 2);
  auto chi = [&](double u) {
    if (u <= 0) return 0.0;
    return std::exp(log_norm + (nu - 1) * std::log(u) - u * u / 2) * normal_reference(p, u / std::sqrt(nu));
  };
  // The chi density is negligible beyond sqrt(nu) + 9; near 0 it behaves
  // like u^(nu-1), so the first panels are refined for small nu.
  const double top = std::sqrt(nu) + 9.0;
  return composite(chi, 0.0, 0.5, 8) + composite(chi, 0.5, top, 24);
}

// A fixed linear congruential generator, so the problems are the same on
// every run.
struct Lcg {
  uint64_t s;
  double next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (s >> 11) * (1.0 / 9007199254740992.0);
  }
  double in(double a, double b) { return a + (b - a) * next(); }
};

Problem make_problem(uint64_t seed, int n, int nu, bool noncentral, bool mixed) {
  Lcg g{seed};
  Problem p;
  p.n = n;
  p.nu = nu;
  // Wider intervals in higher dimensions keep the probability moderate.
  const double w = n <= 5 ? 0.3 : n <= 20 ? 1.0 : 1.8;
  for (int i = 0; i < n; ++i) {
    int code = 2;
    if (mixed) {
      const double c = g.next();
      code = c < 0.25 ? 0 : c < 0.5 ? 1 : c < 0.93 ? 2 : -1;
    }
    p.infi.push_back(code);
    p.lower.push_back(-g.in(w, w + 1.5));
    p.upper.push_back(g.in(w, w + 1.5));
    p.l.push_back(g.in(-0.6, 0.95));
    p.dl.push_back(noncentral ? g.in(-0.5, 0.5) : 0.0);
  }
  return p;
}

struct Outcome {
  int problems = 0, beyond_estimate = 0;
};

void check(const Problem& p, int maxevl, double epsabs, Outcome* out) {
  const double expected = reference(p);
  const LatticeResult r =
      host().solve(p.n, p.nu, p.lower, p.upper, p.infi, p.corr(), maxevl, epsabs, 0.0, p.dl);
  const double error = std::fabs(r.value - expected);
  ++out->problems;
  if (std::getenv("ORMID_LATTICE_VERBOSE")) std::fprintf(stderr, "n %3d nu %2d value %.10f ref %.10f err %.2e errest %.2e status %d evals %d\n", p.n, p.nu, r.value, expected, error, r.errest, r.status, r.evaluations);
  if (error > r.errest) ++out->beyond_estimate;
  SCOPED_TRACE(testing::Message() << "n " << p.n << " nu " << p.nu << " value " << r.value
                                  << " reference " << expected << " errest " << r.errest
                                  << " status " << r.status);
  EXPECT_LE(r.status, 1);
  EXPECT_LE(error, 3 * r.errest + 1e-14);
  if (r.status == 0) {
    EXPECT_LE(r.errest, epsabs);
  }
}

TEST(LatticeAccuracy, NormalDimensions2To100) {
  Outcome out;
  uint64_t seed = 11;
  for (int n : {2, 3, 4, 6, 10, 15, 25, 40, 70, 100}) {
    for (bool mixed : {false, true}) {
      const Problem p = make_problem(seed++, n, 0, false, mixed);
      check(p, n <= 25 ? 200000 : 60000, n <= 25 ? 1e-4 : 3e-4, &out);
    }
  }
  // Nearly every error is within its estimate (3.5 standard errors).
  EXPECT_LE(out.beyond_estimate, 1) << "of " << out.problems;
}

TEST(LatticeAccuracy, CentralT) {
  Outcome out;
  uint64_t seed = 101;
  for (int nu : {1, 3, 8}) {
    for (int n : {3, 7, 20, 100}) {
      const Problem p = make_problem(seed++, n, nu, false, n != 7);
      check(p, n <= 20 ? 200000 : 40000, n <= 20 ? 1e-4 : 5e-4, &out);
    }
  }
  EXPECT_LE(out.beyond_estimate, 1) << "of " << out.problems;
}

TEST(LatticeAccuracy, NonCentralT) {
  Outcome out;
  uint64_t seed = 1001;
  for (int nu : {2, 5, 12}) {
    for (int n : {1, 2, 5, 12, 30}) {
      const Problem p = make_problem(seed++, n, nu, true, n > 2);
      check(p, 200000, 1e-4, &out);
    }
  }
  EXPECT_LE(out.beyond_estimate, 1) << "of " << out.problems;
}

}  // namespace
