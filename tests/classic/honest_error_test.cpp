// The error estimates of the four classic methods on problems with known
// values: closed-form orthants (independent, equicorrelated, nearly
// singular), rare upper tails and a thin wedge (high-precision values from
// tools/reference/classic_tail_probabilities.py). A method may run out of
// budget (status 1), but status 0 must come with a finite error estimate
// that covers the actual error, and a sampled estimate of exactly 0 with an
// error of 0 is never an answer for a positive probability.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "four_methods.h"

namespace {

#include "reference/tail_probabilities.inc"

using ormid_test::ClassicMethod;
using ormid_test::FourMethods;
using ormid_test::kClassicMethods;
using ormid_test::method_name;

constexpr double kPi = 3.141592653589793;

struct KnownProblem {
  std::string what;
  int n, nu;
  std::vector<double> lower, upper;
  std::vector<int> infi;
  std::vector<double> corr;
  double epsabs, epsrel;
  int maxevl;
  double probability;
};

std::vector<double> equicorrelated(int n, double rho) {
  return std::vector<double>(n * (n - 1) / 2, rho);
}

KnownProblem orthant(const std::string& what, int n, int nu, double rho, double epsabs,
                     int maxevl, double probability) {
  return {what, n, nu, std::vector<double>(n, 0), std::vector<double>(n, 0),
          std::vector<int>(n, 0), equicorrelated(n, rho), epsabs, 0, maxevl, probability};
}

KnownProblem upper_tail(const std::string& what, int n, int nu, double rho, double c,
                        double probability) {
  return {what, n, nu, std::vector<double>(n, c), std::vector<double>(n, 0),
          std::vector<int>(n, 1), equicorrelated(n, rho), 0, 0.05, 1000000, probability};
}

std::vector<KnownProblem> known_problems() {
  const double r = 0.999999;
  const double rho = 0.99999;
  return {
      orthant("14 independent variables", 14, 3, 0, 1e-7, 1000000, ldexp(1.0, -14)),
      orthant("3 variables, correlation -0.49", 3, 3, -0.49, 1e-4, 1000000,
              0.125 + 3 * asin(-0.49) / (4 * kPi)),
      orthant("2 variables, correlation 0.999999", 2, 4, r, 1e-6, 1000000,
              0.25 + asin(r) / (2 * kPi)),
      orthant("3 variables, correlation 0.99999", 3, 2, rho, 1e-5, 1000000,
              0.125 + 3 * asin(rho) / (4 * kPi)),
      orthant("2 variables, correlation 0.999", 2, 6, 0.999, 1e-6, 1000000,
              0.25 + asin(0.999) / (2 * kPi)),
      orthant("3 variables, correlation 0.999", 3, 3, 0.999, 1e-5, 1000000,
              0.125 + 3 * asin(0.999) / (4 * kPi)),
      upper_tail("upper tail, 3 variables", 3, 3, 0.5, 40, kEquicorrelatedTail3),
      upper_tail("upper tail, 5 variables", 5, 5, 0.5, 8, kEquicorrelatedTail5),
      upper_tail("upper tail, 8 variables", 8, 10, 0.3, 4, kEquicorrelatedTail8),
      // X3 = (X1 + X2)/sqrt(2): X1, X2 <= 0 and X3 >= -0.001.
      {"thin wedge", 3, 3, {0, 0, -0.001}, {0, 0, 0}, {0, 0, 1},
       {0, 0.7071067811865476, 0.7071067811865476}, 0, 0.1, 1000000, kWedge},
      orthant("3 variables, correlation 0.5", 3, 3, 0.5, 1e-5, 1000000, 0.25),
  };
}

TEST(HonestError, StatusZeroOnlyWithAnErrorThatCoversTheTruth) {
  FourMethods methods;
  for (ClassicMethod m : kClassicMethods) {
    for (const KnownProblem& p : known_problems()) {
      const auto o = methods.solve(m, p.n, p.nu, p.lower, p.upper, p.infi, p.corr, p.maxevl,
                                   p.epsabs, p.epsrel);
      const std::string label = std::string(method_name(m)) + ": " + p.what;
      EXPECT_TRUE(o.status == 0 || o.status == 1) << label << " status " << o.status;
      EXPECT_TRUE(isfinite(o.errest) && o.errest >= 0) << label << " error " << o.errest;
      // An error of 0 is an exact answer (14 uncorrelated variables give a
      // constant separation integrand, and the subregion rule sees that).
      EXPECT_FALSE(o.value == 0 && o.errest == 0) << label;
      if (o.status == 0) {
        EXPECT_NEAR(o.value, p.probability, o.errest + 4e-16 * p.probability)
            << label << " (tolerance " << fmax(p.epsabs, p.epsrel * fabs(o.value)) << ")";
      }
    }
  }
}

}  // namespace
