// The options served by libormid, the reentrant library: mean and
// covariance, seeds, threads, and equicoordinate quantiles.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using ormid_test::csv_rows;
using ormid_test::ormid;
using ormid_test::ProgramRun;

const double kPi = 3.14159265358979323846;

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The number after `key` in "key   number" lines.
double value_of(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, key.size() + 1, key + " ") == 0) return std::strtod(line.c_str() + key.size(), nullptr);
  ADD_FAILURE() << "no line '" << key << "' in:\n" << text;
  return NAN;
}

// P(X_i <= q, i = 1..k) for k standard normal variables with every
// correlation r >= 0: X_i = sqrt(r) U + sqrt(1 - r) W_i, so the probability
// is the integral over u of phi(u) Phi((q - sqrt(r) u) / sqrt(1 - r))^k
// (Simpson's rule, fine enough for 1e-9).
double equicorrelated_orthant(double q, int k, double r) {
  const int steps = 4000;
  const double a = -10, b = 10, h = (b - a) / steps;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    double u = a + i * h;
    double f = std::exp(-u * u / 2) / std::sqrt(2 * kPi) *
               std::pow(normal_cdf((q - std::sqrt(r) * u) / std::sqrt(1 - r)), k);
    sum += f * (i == 0 || i == steps ? 1 : (i % 2 == 1 ? 4 : 2));
  }
  return sum * h / 3;
}

TEST(CliReentrant, SeedZeroIsTheFreshProcessOfTheFiveLibraries) {
  std::vector<std::string> problem = {"--lower", "-inf,-inf,-inf", "--upper", "0,0,0", "--corr",
                                      "0.5,0.5,0.5", "--abseps", "1e-3", "--maxpts", "100000"};
  for (const char* method : {"lattice", "crude", "spherical"}) {
    std::vector<std::string> plain = {"mvt", "--nu", "5", "--method", method};
    plain.insert(plain.end(), problem.begin(), problem.end());
    std::vector<std::string> seeded = plain;
    seeded.insert(seeded.end(), {"--error-rule", "library", "--seed", "0"});
    ProgramRun a = ormid(plain), b = ormid(seeded);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out) << method;
    seeded.back() = "12345";
    ProgramRun c = ormid(seeded);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out, a.out) << method << ": another seed, other random numbers";
    EXPECT_NEAR(value_of(c.out, "value"), 0.25, 3e-3) << method;
  }
}

TEST(CliReentrant, ErrorRuleHonestKeepsTailsAndLibraryKeepsTheLibrariesAnswer) {
  // P(X > 10) = 7.6198530241604696e-24: the libraries round it to 0.
  const std::vector<std::string> tail = {"mvn", "--lower", "10", "--upper", "inf", "--abseps",
                                         "0", "--releps", "1e-3", "--error-rule"};
  std::vector<std::string> honest = tail, library = tail;
  honest.push_back("honest");
  library.push_back("library");
  ProgramRun h = ormid(honest), l = ormid(library);
  ASSERT_EQ(h.status, 0) << h.err;
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NEAR(value_of(h.out, "value") / 7.6198530241604696e-24, 1, 1e-10);
  EXPECT_EQ(value_of(l.out, "value"), 0.0);
}

TEST(CliReentrant, MeanAndCovarianceAreStandardized) {
  // X ~ N((1, 2), [[4, 1], [1, 9]]): P(X1 <= 1, X2 <= 2) is the orthant of
  // correlation 1/6: 1/4 + asin(1/6) / (2 pi).
  ProgramRun run = ormid({"mvn", "--lower", "-inf,-inf", "--upper", "1,2", "--mean", "1,2", "--cov",
                          "4,1,1,9"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NEAR(value_of(run.out, "value"), 0.25 + std::asin(1.0 / 6) / (2 * kPi), 1e-14);
  // One variable of variance 4 and mean 3: P(X <= 5) = Phi(1).
  ProgramRun one = ormid({"mvt", "--nu", "100000", "--lower", "-inf", "--upper", "5", "--mean", "3",
                          "--cov", "4"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NEAR(value_of(one.out, "value"), normal_cdf(1), 1e-5);

  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  const Refusal refusals[] = {
      {{"--cov", "1,2,2,1"}, "libormid: "},  // not positive semidefinite
      {{"--cov", "1,0.5,0.4,1"}, "libormid: "},
      {{"--cov", "1,0,0"}, "need the full 2x2 matrix"},
      {{"--cov", "1,0,0,1", "--corr", "0.5"}, "give --corr or --cov, not both"},
      {{"--mean", "0"}, "--mean: 2 means needed, got 1"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--threads", "2000"}, "--threads: 2000 is outside 0..1024"},
      {{"--seed", "1", "--library", "mvt2"}, "--library chooses one of the five libraries"},
      {{"--error-rule", "lenient"}, "--error-rule: 'lenient' is not honest or library"},
      {{"--error-rule", "library", "--library", "mvt"}, "--library chooses one of the five libraries"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args = {"mvn", "--lower", "0,0", "--upper", "1,1"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    ProgramRun refused = ormid(args);
    EXPECT_EQ(refused.status, 2) << r.args[0] << " " << r.args[1];
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
  }
}

TEST(CliReentrant, BatchResultsDoNotDependOnTheThreads) {
  std::string rows;
  for (int i = 0; i < 300; ++i)
    rows += "-inf,-inf,-inf," + std::to_string(0.1 * (i % 10)) + ",0.5,1\n";
  std::vector<std::string> base = {"batch", "-n", "3", "--nu", "6", "--corr", "0.3,0.2,0.4",
                                   "--abseps", "1e-3", "--seed", "99"};
  std::string first;
  for (const char* threads : {"1", "3", "0"}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--threads", threads});
    ProgramRun run = ormid(args, rows);
    ASSERT_EQ(run.status, 0) << run.err;
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first) << threads << " threads";
  }
  auto results = csv_rows(first);
  ASSERT_EQ(results.size(), 300u);
  // Identical rows differ (each row its own stream) and lie close together.
  EXPECT_NE(results[0][1], results[10][1]);
  EXPECT_NEAR(results[0][1], results[10][1], 3e-3);
  ProgramRun json = ormid({"batch", "-n", "1", "--seed", "3", "--json"}, "-inf,0\n");
  EXPECT_NE(json.out.find("\"value\": 0.5"), std::string::npos) << json.out;
}

TEST(CliQuantile, CriticalValuesAgainstIndependentIntegrals) {
  // One variable: the normal quantiles.
  ProgramRun lower = ormid({"quantile", "--p", "0.95", "-n", "1"});
  ASSERT_EQ(lower.status, 0) << lower.err;
  EXPECT_NEAR(value_of(lower.out, "quantile"), 1.6448536269514722, 1e-4);
  ProgramRun both = ormid({"quantile", "--p", "0.95", "-n", "1", "--tail", "both"});
  EXPECT_NEAR(value_of(both.out, "quantile"), 1.959963984540054, 1e-4);
  // Three variables with correlations 1/2 (many-to-one comparisons with
  // equal groups): the probability at the reported q, from a
  // one-dimensional integral, is p; and the upper tail mirrors the lower.
  ProgramRun three = ormid({"quantile", "--p", "0.95", "-n", "3", "--corr", "0.5,0.5,0.5",
                            "--abseps", "1e-5", "--maxpts", "1000000"});
  ASSERT_EQ(three.status, 0) << three.err;
  double q = value_of(three.out, "quantile");
  EXPECT_NEAR(equicorrelated_orthant(q, 3, 0.5), 0.95, 5e-5) << q;
  EXPECT_LT(value_of(three.out, "error"), 1e-3);
  ProgramRun upper = ormid({"quantile", "--p", "0.05", "-n", "3", "--corr", "0.5,0.5,0.5",
                            "--tail", "upper", "--json"});
  ASSERT_EQ(upper.status, 0) << upper.err;
  double q_upper = std::strtod(upper.out.c_str() + upper.out.find(':') + 1, nullptr);
  // P(X_i > q for all i) = 0.05 is P(X_i <= -q for all i) = 0.05.
  EXPECT_NEAR(equicorrelated_orthant(-q_upper, 3, 0.5), 0.05, 1e-4) << upper.out;

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"quantile", "-n", "2"}, {"quantile", "--p", "1", "-n", "2"},
           {"quantile", "--p", "0.5", "-n", "2", "--tail", "left"}, {"quantile", "--p", "0.5"}}) {
    ProgramRun refused = ormid(args);
    EXPECT_EQ(refused.status, 2) << args.back();
    EXPECT_EQ(refused.err.compare(0, 7, "ormid: "), 0) << refused.err;
  }
}

}  // namespace
