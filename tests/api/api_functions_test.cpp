// The context-free functions: univariate and bivariate distributions with
// means and scales, Gauss rules with error codes, Sobol generator objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host_library.h"
#include "ormid/ormid.h"

namespace {

const double kPi = 3.14159265358979323846;

// The normal distribution function through erfc, which keeps relative accuracy far in the lower
// tail where 1 + erf would cancel. Infinite arguments are fine: erfc(+inf) = 0 and erfc(-inf) = 2
// give exactly 0 and 1.
double phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(Univariate, DistributionFunctionsAgainstClosedForms) {
  // The five finite points come first, so that the loops that stop at 5 leave out the two
  // infinities, for which the closed forms would need separate care.
  const std::vector<double> x = {-3.0, -0.5, 0.0, 1.25, 4.0, HUGE_VAL, -HUGE_VAL};
  const std::vector<double> mean = {0.5, -1.0, 0.0, 2.0, 1.0, 0.0, 0.0};
  const std::vector<double> sd = {2.0, 0.5, 1.0, 3.0, 0.25, 1.0, 1.0};
  std::vector<double> out(x.size());
  // The argument before the output is the degrees of freedom; 0 selects the normal distribution,
  // as the comparison with phi shows.
  ASSERT_EQ(ormid_univariate_cdf(x.size(), x.data(), mean.data(), sd.data(), 0, out.data()),
            ORMID_OK);
  for (size_t i = 0; i < x.size(); ++i) {
    const double z = (x[i] - mean[i]) / sd[i];
    EXPECT_NEAR(out[i], phi(z), 1e-15) << i;
  }
  // Cauchy (1 degree of freedom) and 2 degrees of freedom in closed form.
  ASSERT_EQ(ormid_univariate_cdf(x.size(), x.data(), mean.data(), sd.data(), 1, out.data()),
            ORMID_OK);
  // For i = 0, z = (-3 - 0.5) / 2 = -1.75 and the expected value is 0.5 + atan(-1.75) / pi, about
  // 0.165.
  for (size_t i = 0; i < 5; ++i) {
    const double z = (x[i] - mean[i]) / sd[i];
    EXPECT_NEAR(out[i], 0.5 + std::atan(z) / kPi, 1e-14) << i;
  }
  // At infinite points the result has to be exactly 1 or 0, hence equality instead of a tolerance.
  EXPECT_EQ(out[5], 1.0);
  EXPECT_EQ(out[6], 0.0);
  // Null means and scales stand for 0 and 1, so the formula below uses x directly. The count is 5
  // because at an infinite x that formula would be inf / inf.
  ASSERT_EQ(ormid_univariate_cdf(5, x.data(), nullptr, nullptr, 2, out.data()), ORMID_OK);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(out[i], 0.5 + x[i] / (2 * std::sqrt(x[i] * x[i] + 2)), 1e-14) << i;
}

// A round trip: the quantile of p goes back through the distribution function with the same mean,
// scale and degrees of freedom, so no table of quantiles is needed.
TEST(Univariate, QuantilesInvertTheDistributionFunction) {
  const std::vector<double> p = {1e-10, 0.001, 0.1, 0.5, 0.77, 0.975, 1 - 1e-9};
  for (const double df : {0.0, 1.0, 3.0, 30.0}) {
    std::vector<double> q(p.size()), back(p.size());
    const std::vector<double> mean(p.size(), 1.5), sd(p.size(), 0.5);
    ASSERT_EQ(ormid_univariate_quantile(p.size(), p.data(), mean.data(), sd.data(), df, q.data()),
              ORMID_OK);
    ASSERT_EQ(ormid_univariate_cdf(p.size(), q.data(), mean.data(), sd.data(), df, back.data()),
              ORMID_OK);
    // The absolute part dominates for small p: at p = 1e-10 the bound is 1e-12, one percent of p.
    // At p = 0.5 the relative part takes over with 5e-10.
    for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(back[i], p[i], 1e-12 + 1e-9 * p[i]) << df;
  }
  // Probabilities 0 and 1 are valid and map to the infinities; 1.5 and NaN are not. The call
  // reports an error, yet the valid entries of the same array are still computed.
  const double ends[4] = {0.0, 1.0, 1.5, std::nan("")};
  double q[4];
  EXPECT_EQ(ormid_univariate_quantile(4, ends, nullptr, nullptr, 0, q), ORMID_ERR_PROBABILITY);
  EXPECT_EQ(q[0], -HUGE_VAL);
  EXPECT_EQ(q[1], HUGE_VAL);
  EXPECT_TRUE(std::isnan(q[2]) && std::isnan(q[3]));
}

TEST(Univariate, InvalidEntriesAreNaNWithTheFirstCode) {
  // Entry 0 is valid; entry 1 has a NaN point, entry 2 a zero scale and entry 3 an infinite mean.
  // The returned code belongs to the lowest bad index, here the point, while each bad entry
  // becomes NaN on its own.
  const double x[4] = {0.0, std::nan(""), 1.0, 2.0};
  const double sd[4] = {1.0, 1.0, 0.0, 1.0};
  const double mean[4] = {0.0, 0.0, 0.0, HUGE_VAL};
  double out[4];
  EXPECT_EQ(ormid_univariate_cdf(4, x, mean, sd, 0, out), ORMID_ERR_POINT);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_TRUE(std::isnan(out[1]) && std::isnan(out[2]) && std::isnan(out[3]));
  // Starting the arrays at entry 2 leaves the zero scale as the sole defect, so its own code is no
  // longer hidden behind that of entry 1.
  EXPECT_EQ(ormid_univariate_cdf(1, x + 2, nullptr, sd + 2, 0, out), ORMID_ERR_STANDARD_DEVIATION);
  EXPECT_EQ(ormid_univariate_cdf(1, x, nullptr, nullptr, 0.5, out), ORMID_ERR_DEGREES_OF_FREEDOM);
  EXPECT_EQ(ormid_univariate_cdf(1, nullptr, nullptr, nullptr, 0, out), ORMID_ERR_NULL_ARGUMENT);
  // With a count of zero even a null output is accepted, while the line above shows that a null x
  // with a count of one is refused.
  EXPECT_EQ(ormid_univariate_cdf(0, nullptr, nullptr, nullptr, 0, nullptr), ORMID_OK);
}

TEST(Bivariate, OrthantsRectanglesAndScales) {
  // P(X <= mu1, Y <= mu2) = 1/4 + asin(rho) / (2 pi) for every elliptical
  // pair, normal and t alike; rho = 0 gives products; rho = 1 the minimum.
  const std::vector<double> rho = {-0.9, -0.3, 0.0, 0.5, 0.95};
  const size_t n = rho.size();
  // Pair i occupies the places 2i and 2i + 1 of the limits, means and scales, while rho and the
  // result have one entry per pair.
  std::vector<double> lower(2 * n, -HUGE_VAL), upper(2 * n), mean(2 * n), sd(2 * n), out(n);
  for (size_t i = 0; i < n; ++i) {
    // Setting the upper limit equal to the mean makes both standardized limits 0 whatever the
    // scale, so the orthant formula applies. For i = 3 the means are (1.5, -1), the scales (4,
    // 0.5) and rho = 0.5, which gives 1/4 + (pi/6) / (2 pi) = 1/3.
    mean[2 * i] = upper[2 * i] = 0.5 * i;
    mean[2 * i + 1] = upper[2 * i + 1] = -1.0;
    sd[2 * i] = 1 + i;
    sd[2 * i + 1] = 0.5;
  }
  for (const double df : {0.0, 1.0, 7.0}) {
    ASSERT_EQ(ormid_bivariate_cdf(n, lower.data(), upper.data(), mean.data(), sd.data(),
                                  rho.data(), df, out.data()),
              ORMID_OK);
    for (size_t i = 0; i < n; ++i)
      EXPECT_NEAR(out[i], 0.25 + std::asin(rho[i]) / (2 * kPi), 1e-14) << df << " " << rho[i];
  }
  // Three pairs, each with its own closed form: a finite rectangle with rho = 0, a lower orthant
  // with rho = 1 and limits 0.3 and 1, and a strip that restricts just the second variable.
  const double lo[6] = {-1.0, 0.0, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -0.5};
  const double up[6] = {1.0, 2.0, 0.3, 1.0, HUGE_VAL, 0.5};
  const double r[3] = {0.0, 1.0, 0.6};
  double v[3];
  ASSERT_EQ(ormid_bivariate_cdf(3, lo, up, nullptr, nullptr, r, 0, v), ORMID_OK);
  EXPECT_NEAR(v[0], (phi(1) - phi(-1)) * (phi(2) - phi(0)), 1e-15);
  // With rho = 1 both variables are the same, so the smaller limit, 0.3, decides.
  EXPECT_NEAR(v[1], phi(0.3), 1e-15);
  EXPECT_NEAR(v[2], phi(0.5) - phi(-0.5), 1e-15);  // first variable unrestricted
}

TEST(Bivariate, EmptyAndInvalidPairs) {
  // Pair 0 has its lower limit 1 above its upper limit 0, which is an empty set with probability 0
  // and not an error. Pair 1 has a correlation of 1.5 and pair 2 a NaN limit, so the code returned
  // for the whole call is that of pair 1.
  const double lo[6] = {1.0, 0.0, 0.0, 0.0, std::nan(""), 0.0};
  const double up[6] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  const double r[3] = {0.3, 1.5, 0.3};
  double v[3];
  EXPECT_EQ(ormid_bivariate_cdf(3, lo, up, nullptr, nullptr, r, 0, v), ORMID_ERR_CORRELATION);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_TRUE(std::isnan(v[1]) && std::isnan(v[2]));
  // The limits are those of pair 2 but r still points at 0.3, a valid correlation, so the NaN
  // limit is what gets reported.
  EXPECT_EQ(ormid_bivariate_cdf(1, lo + 4, up + 4, nullptr, nullptr, r, 0, v), ORMID_ERR_POINT);
  double none = -1;
  // Null limits mean an unrestricted pair, whose probability is 1 for any correlation, and a null
  // correlation is accepted along with them. The -1 stored beforehand proves that the output was
  // written.
  EXPECT_EQ(ormid_bivariate_cdf(1, nullptr, nullptr, nullptr, nullptr, nullptr, 3, &none), ORMID_OK);
  EXPECT_EQ(none, 1.0);
}

// ---- Gauss rules -------------------------------------------------------

using Rule2 = void (*)(int, double, double, double*, double*);
using Rule1 = void (*)(int, double, double*, double*);
using Radau2 = void (*)(int, double, double, double*, double*, double*);
using Lobatto = void (*)(int, double, double, double*, double*, double*, double*);
using Radau1 = void (*)(int, double, double*, double*, double*);

TEST(GaussRules, EqualTheQuadratureLibraryToTheBit) {
  ormid_test::HostLibrary quad(ormid_test::kQuadPath);
  ASSERT_TRUE(quad.loaded());
  const int n = 9;
  const double alf = 0.5, bet = 1.5;
  std::vector<double> x(n), w(n), ex(n), ew(n);
  double w0 = 0, w1 = 0, e0 = 0, e1 = 0;
  // Captures by reference, so each call compares whatever the latest pair of rules left in the
  // buffers. The sum includes w0 and w1, which stay 0 until a rule with fixed nodes sets them; all
  // weights together must total 1, the rules being normalized to a probability.
  auto same = [&](const char* what) {
    EXPECT_EQ(std::memcmp(x.data(), ex.data(), n * sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(w.data(), ew.data(), n * sizeof(double)), 0) << what;
    double sum = w0 + w1;
    for (const double v : w) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-13) << what;
  };
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_JACOBI, n, alf, bet, x.data(), w.data(), nullptr, nullptr), ORMID_OK);
  quad.function<Rule2>("Jacobi")(n, alf, bet, ex.data(), ew.data());
  same("jacobi");
  // The one-parameter families ignore the second parameter, so 0 is passed in its place.
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_LAGUERRE, n, alf, 0, x.data(), w.data(), nullptr, nullptr), ORMID_OK);
  quad.function<Rule1>("Laguerre")(n, alf, ex.data(), ew.data());
  same("laguerre");
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_HERMITE, n, alf, 0, x.data(), w.data(), nullptr, nullptr), ORMID_OK);
  quad.function<Rule1>("Hermite")(n, alf, ex.data(), ew.data());
  same("hermite");
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_RADAU_JACOBI, n, alf, bet, x.data(), w.data(), &w0, nullptr), ORMID_OK);
  quad.function<Radau2>("Radau_Jacobi")(n, alf, bet, ex.data(), ew.data(), &e0);
  // The weight of the fixed node is compared here because the lambda checks just the n free nodes
  // and their weights bit by bit.
  EXPECT_EQ(w0, e0);
  same("radau jacobi");
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_LOBATTO_JACOBI, n, alf, bet, x.data(), w.data(), &w0, &w1), ORMID_OK);
  quad.function<Lobatto>("Lobatto_Jacobi")(n, alf, bet, ex.data(), ew.data(), &e0, &e1);
  EXPECT_EQ(w0, e0);
  EXPECT_EQ(w1, e1);
  same("lobatto");
  // The Lobatto rule left its second end weight in w1. The next rule has one fixed node and does
  // not write w1, so the old weight would be added to the sum and break the total of 1.
  w1 = 0;
  ASSERT_EQ(ormid_gauss_rule(ORMID_RULE_RADAU_LAGUERRE, n, alf, 0, x.data(), w.data(), &w0, nullptr), ORMID_OK);
  quad.function<Radau1>("Radau_Laguerre")(n, alf, ex.data(), ew.data(), &e0);
  EXPECT_EQ(w0, e0);
  same("radau laguerre");
}

TEST(GaussRules, ParametersOutOfRangeAreErrorCodesNotAnExit) {
  // The value 7 marks the outputs, so that a write by a refused call becomes visible.
  double x[4] = {7, 7, 7, 7}, w[4] = {7, 7, 7, 7}, w0 = 7, w1 = 7;
  // An exponent of -1 makes the weight function non-integrable, so the bound itself is already out
  // of range.
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_JACOBI, 4, -1.0, 0, x, w, nullptr, nullptr), ORMID_ERR_RULE_PARAMETER);
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_JACOBI, 4, 0, std::nan(""), x, w, nullptr, nullptr), ORMID_ERR_RULE_PARAMETER);
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_LAGUERRE, 4, HUGE_VAL, 0, x, w, nullptr, nullptr), ORMID_ERR_RULE_PARAMETER);
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_HERMITE, 4, -2.0, 0, x, w, nullptr, nullptr), ORMID_ERR_RULE_PARAMETER);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_LAGUERRE, -1, 0, 0, x, w, nullptr, nullptr), ORMID_ERR_RULE_SIZE);
  EXPECT_EQ(ormid_gauss_rule(6, 4, 0, 0, x, w, nullptr, nullptr), ORMID_ERR_RULE_FAMILY);
  // A rule with one fixed node needs the first end weight, a Lobatto rule needs both; the families
  // without fixed nodes accept null for the two.
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_RADAU_JACOBI, 4, 0, 0, x, w, nullptr, nullptr), ORMID_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_LOBATTO_JACOBI, 4, 0, 0, x, w, &w0, nullptr), ORMID_ERR_NULL_ARGUMENT);
  // The beta parameter of the gamma family is not read.
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_LAGUERRE, 4, 0, std::nan(""), x, w, nullptr, nullptr), ORMID_OK);
  // Only the fixed nodes.
  EXPECT_EQ(ormid_gauss_rule(ORMID_RULE_LOBATTO_JACOBI, 0, 0, 0, nullptr, nullptr, &w0, &w1), ORMID_OK);
  // With no free nodes the two fixed ones carry the whole weight, and the node and weight arrays
  // may be null.
  EXPECT_NEAR(w0 + w1, 1.0, 1e-15);
}

// ---- Sobol -------------------------------------------------------------

using HostSobol = int (*)(double*, double*);

TEST(Sobol, SequenceOfTheSobolLibrary) {
  ormid_test::HostLibrary lib(ormid_test::kSobolPath);
  auto dllsobol = lib.function<HostSobol>("dllsobol");
  ASSERT_NE(dllsobol, nullptr);
  double start = -1;
  dllsobol(&start, nullptr);
  for (int dim = 1; dim <= 6; ++dim) {
    // The library keeps one sequence between calls, and a first argument of -1 restarts it.
    // Without this the next dimension would continue after the 1000 points of the previous one and
    // differ from the new generator.
    double restart = -1;
    dllsobol(&restart, nullptr);
    int error = -1;
    ormid_sobol* s = ormid_sobol_create(dim, &error);
    ASSERT_EQ(error, ORMID_OK);
    for (int k = 1; k <= 1000; ++k) {
      // Both arrays are zeroed at the full six places and compared at full length, so the check
      // also covers the places beyond dim, which must agree too.
      double expected[6] = {}, got[6] = {};
      double count = dim;
      dllsobol(&count, expected);
      ASSERT_EQ(ormid_sobol_next(s, got), ORMID_OK);
      // The sequence starts at 0.5 and not at the origin; the index counts the points delivered,
      // so it is 1 after this one.
      if (k == 1) {
        EXPECT_EQ(got[0], 0.5);
      }
      EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0) << "dim " << dim << " point " << k;
      EXPECT_EQ(ormid_sobol_index(s), static_cast<uint64_t>(k));
    }
    ormid_sobol_free(s);
  }
}

TEST(Sobol, FillEqualsSteppingAndStopsAtTheEnd) {
  ormid_sobol* stepped = ormid_sobol_create(5, nullptr);
  ormid_sobol* filled = ormid_sobol_create(5, nullptr);
  std::vector<double> rows(5 * 300), one(5);
  // A nonzero start value shows that the count is written even when zero points are requested into
  // a null buffer.
  size_t written = 7;
  ASSERT_EQ(ormid_sobol_fill(filled, 0, nullptr, &written), ORMID_OK);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(ormid_sobol_fill(filled, 300, rows.data(), &written), ORMID_OK);
  EXPECT_EQ(written, 300u);
  EXPECT_EQ(ormid_sobol_index(filled), 300u);
  // The filled points are stored row by row, point k starting at 5k.
  for (int k = 0; k < 300; ++k) {
    ASSERT_EQ(ormid_sobol_next(stepped, one.data()), ORMID_OK);
    ASSERT_EQ(std::memcmp(one.data(), &rows[5 * k], 5 * sizeof(double)), 0) << k;
  }
  // Three points before the end: those three, then exhaustion.
  const uint64_t last = (uint64_t{1} << 30) - 1;
  // Skipping sets an absolute position: both generators stand at 300 here, yet exactly three of
  // the 2^30 - 1 points remain afterwards.
  ASSERT_EQ(ormid_sobol_skip(filled, last - 3), ORMID_OK);
  ASSERT_EQ(ormid_sobol_skip(stepped, last - 3), ORMID_OK);
  // Running out in the middle of a fill returns the error together with the number of complete
  // rows, so a caller must read the count even when the code is not OK.
  EXPECT_EQ(ormid_sobol_fill(filled, 10, rows.data(), &written), ORMID_ERR_SOBOL_EXHAUSTED);
  EXPECT_EQ(written, 3u);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(ormid_sobol_next(stepped, one.data()), ORMID_OK);
    EXPECT_EQ(std::memcmp(one.data(), &rows[5 * k], 5 * sizeof(double)), 0) << k;
  }
  EXPECT_EQ(ormid_sobol_fill(filled, 1, rows.data(), &written), ORMID_ERR_SOBOL_EXHAUSTED);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(ormid_sobol_fill(nullptr, 1, rows.data(), &written), ORMID_ERR_NULL_ARGUMENT);
  ormid_sobol_free(stepped);
  ormid_sobol_free(filled);
}

TEST(Sobol, SkipEqualsSteppingAndGeneratorsAreIndependent) {
  ormid_sobol* stepped = ormid_sobol_create(6, nullptr);
  ormid_sobol* skipped = ormid_sobol_create(6, nullptr);
  ormid_sobol* other = ormid_sobol_create(3, nullptr);
  double a[6], b[6], c[6];
  int k = 0;
  for (const uint64_t target : {0u, 1u, 2u, 7u, 64u, 1000u, 4095u}) {
    while (static_cast<uint64_t>(k) < target) {
      ASSERT_EQ(ormid_sobol_next(stepped, a), ORMID_OK);
      // The draws of a three-dimensional generator are interleaved with those of the stepped one;
      // shared state between them would disturb the final comparison.
      ASSERT_EQ(ormid_sobol_next(other, c), ORMID_OK);
      ++k;
    }
    ASSERT_EQ(ormid_sobol_skip(skipped, target), ORMID_OK);
    EXPECT_EQ(ormid_sobol_index(skipped), target);
    // A new generator goes straight to the target, while the other one has been used and rewound
    // in earlier rounds; the same next point shows that a skip does not depend on the position
    // before it.
    ormid_sobol* copy = ormid_sobol_create(6, nullptr);
    ormid_sobol_skip(copy, target);
    ASSERT_EQ(ormid_sobol_next(copy, a), ORMID_OK);
    ASSERT_EQ(ormid_sobol_next(skipped, b), ORMID_OK);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << target;
    ormid_sobol_free(copy);
    // Rewinding to 0 shows that a skip may also go backwards.
    ormid_sobol_skip(skipped, 0);
  }
  // The stepped generator, never skipped, continues its own sequence.
  ormid_sobol_skip(skipped, static_cast<uint64_t>(k));
  // Both generators stand at 4095 now, one by single steps and one by a skip, so both must deliver
  // point 4096.
  ASSERT_EQ(ormid_sobol_next(stepped, a), ORMID_OK);
  ASSERT_EQ(ormid_sobol_next(skipped, b), ORMID_OK);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  ormid_sobol_free(stepped);
  ormid_sobol_free(skipped);
  ormid_sobol_free(other);
}

TEST(Sobol, LimitsAndErrors) {
  int error = -1;
  // Dimensions 1 to 6 are supported, so 0 and 7 are the nearest values outside.
  EXPECT_EQ(ormid_sobol_create(0, &error), nullptr);
  EXPECT_EQ(error, ORMID_ERR_SOBOL_DIMENSION);
  EXPECT_EQ(ormid_sobol_create(7, &error), nullptr);
  ormid_sobol* s = ormid_sobol_create(2, nullptr);
  const uint64_t last = (uint64_t{1} << 30) - 1;
  EXPECT_EQ(ormid_sobol_skip(s, last + 1), ORMID_ERR_SOBOL_EXHAUSTED);
  // One point is left after this skip: the first call below succeeds and the second is exhausted.
  ASSERT_EQ(ormid_sobol_skip(s, last - 1), ORMID_OK);
  double x[2] = {-1, -1};
  EXPECT_EQ(ormid_sobol_next(s, x), ORMID_OK);
  EXPECT_GE(x[0], 0.0);
  EXPECT_LT(x[0], 1.0);
  // The marker is restored so that the check after the refused call shows that the output was left
  // alone.
  x[0] = -1;
  EXPECT_EQ(ormid_sobol_next(s, x), ORMID_ERR_SOBOL_EXHAUSTED);
  EXPECT_EQ(x[0], -1.0);
  EXPECT_EQ(ormid_sobol_next(nullptr, x), ORMID_ERR_NULL_ARGUMENT);
  // A null generator has index 0, and freeing null is allowed.
  EXPECT_EQ(ormid_sobol_index(nullptr), 0u);
  ormid_sobol_free(s);
  ormid_sobol_free(nullptr);
}

}  // namespace
