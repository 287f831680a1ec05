// Accuracy of mvtdst_ against independent mathematics: problems whose
// correlations have product form, whose probabilities product_reference.h
// gives by one- and two-dimensional integration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lattice_host.h"
#include "product_reference.h"

namespace {

using ormid_test::LatticeHost;
using ormid_test::LatticeResult;
using Problem = ormid_test::ProductProblem;

// The library is opened on the first call and then shared by all tests of the program.
const LatticeHost& host() {
  static const LatticeHost h(ormid_test::kMvt2Path);
  return h;
}

// A fixed linear congruential generator, so the problems are the same on
// every run.
struct Lcg {
  uint64_t s;
  double next() {
    // Unsigned arithmetic wraps modulo 2^64, which is the modulus of the generator.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping the low 11 bits leaves 53, which a double holds exactly. Dividing by 2^53 gives a
    // number in [0, 1).
    return (s >> 11) * (1.0 / 9007199254740992.0);
  }
  double in(double a, double b) { return a + (b - a) * next(); }
};

// Builds a problem from its seed alone. Each draw advances g, so adding, removing or reordering
// draws changes every problem that follows from the same seeds. Both limits are drawn even where
// the code ignores one of them.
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
      // About a quarter of the coordinates have only an upper limit, a quarter only a lower one,
      // 43 in 100 have both, and the remaining 7 in 100 have none.
      code = c < 0.25 ? 0 : c < 0.5 ? 1 : c < 0.93 ? 2 : -1;
    }
    p.infi.push_back(code);
    // Zero lies strictly inside each interval: for n = 3 the lower limit is between -1.8 and -0.3
    // and the upper one between 0.3 and 1.8.
    p.lower.push_back(-g.in(w, w + 1.5));
    p.upper.push_back(g.in(w, w + 1.5));
    // Factors of size below 1 keep a correlation matrix of product form positive definite, even in
    // 100 dimensions.
    p.l.push_back(g.in(-0.6, 0.95));
    p.dl.push_back(noncentral ? g.in(-0.5, 0.5) : 0.0);
  }
  return p;
}

// Tallies one test's problems, so that misses of the error estimate can be judged together and not
// one by one.
struct Outcome {
  int problems = 0, beyond_estimate = 0;
};

// Solves p and compares it with the reference. An error above the estimate is only counted in out,
// while one above three times the estimate fails at once.
void check(const Problem& p, int maxevl, double epsabs, Outcome* out) {
  const double expected = ormid_test::product_reference(p);
  const LatticeResult r =
      host().solve(p.n, p.nu, p.lower, p.upper, p.infi, p.corr(), maxevl, epsabs, 0.0, p.dl);
  const double error = std::fabs(r.value - expected);
  ++out->problems;
  if (std::getenv("ORMID_LATTICE_VERBOSE")) std::fprintf(stderr, "n %3d nu %2d value %.10f ref %.10f err %.2e errest %.2e status %d evals %d\n", p.n, p.nu, r.value, expected, error, r.errest, r.status, r.evaluations);
  if (error > r.errest) ++out->beyond_estimate;
  SCOPED_TRACE(testing::Message() << "n " << p.n << " nu " << p.nu << " value " << r.value
                                  << " reference " << expected << " errest " << r.errest
                                  << " status " << r.status);
  // Status 1 is accepted because maxevl may run out before epsabs is reached; the error must still
  // agree with the estimate.
  EXPECT_LE(r.status, 1);
  // The estimate is 3.5 standard errors, so this bound is 10.5 of them. The added 1e-14 leaves
  // room for rounding where the estimate is tiny.
  EXPECT_LE(error, 3 * r.errest + 1e-14);
  if (r.status == 0) {
    // The relative tolerance passed to solve is 0, so a status of 0 can rest on epsabs alone.
    EXPECT_LE(r.errest, epsabs);
  }
}

TEST(LatticeAccuracy, NormalDimensions2To100) {
  Outcome out;
  uint64_t seed = 11;
  for (int n : {2, 3, 4, 6, 10, 15, 25, 40, 70, 100}) {
    for (bool mixed : {false, true}) {
      const Problem p = make_problem(seed++, n, 0, false, mixed);
      // Above 25 dimensions the problems get fewer evaluations and a looser tolerance.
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
      // Only the problems with n = 7 have two limits on every coordinate.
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
      // For n of 1 and 2 all intervals have both limits. A mixed draw could leave the single
      // coordinate of n = 1 unbounded, with a probability of 1 whatever the shift.
      const Problem p = make_problem(seed++, n, nu, true, n > 2);
      check(p, 200000, 1e-4, &out);
    }
  }
  EXPECT_LE(out.beyond_estimate, 1) << "of " << out.problems;
}

}  // namespace
