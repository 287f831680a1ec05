// The fully symmetric basic rule and its null rules, against moments of the
// cube [-1, 1]^dim that follow from one-dimensional integrals:
// mean of x^k is 1/(k + 1) for even k and 0 for odd k.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "mvt/subregion/basic_rule.h"
#include "test_integrands.h"

namespace {

using ormid::subregion::apply_rule;
using ormid::subregion::build_rule;
using ormid::subregion::rule_generator_count;
using ormid::subregion::rule_point_count;
using ormid::subregion::symmetric_sum;
using ormid_test::Monomial;

// Storage for one basic rule: four weight columns of lenrul entries each, then lenrul generators
// of dim coordinates each. Column 0 is the rule itself and columns 1 to 3 are its null rules.
struct Rule {
  int dim;
  int lenrul;
  std::vector<double> weights;
  std::vector<double> generators;

  // Members initialise in declaration order, so lenrul must stay declared before the two vectors
  // whose sizes are computed from it.
  explicit Rule(int d)
      : dim(d), lenrul(rule_generator_count(d)), weights(4 * lenrul), generators(lenrul * d) {
    build_rule(dim, weights.data(), lenrul, generators.data());
  }
  // Columns are contiguous: in dimension 2, where lenrul is 6, w(0, 1) reads weights[6].
  double w(int g, int c) const { return weights[c * lenrul + g]; }  // from 0
  const double* generator(int g) const { return generators.data() + g * dim; }

  // Column c applied on [-1, 1]^dim with weights summing to 1: a mean.
  double column_mean(int c, Monomial& f) {
    // Centre 0 and half-width 1 leave the generator coordinates unscaled. The generators are
    // passed in place rather than copied, which relies on symmetric_sum putting each one back in
    // its starting order before it returns.
    std::vector<double> centre(dim, 0.0), half(dim, 1.0), point(dim);
    double sum = 0;
    for (int g = 0; g < lenrul; ++g) {
      sum += w(g, c) * symmetric_sum(dim, centre.data(), half.data(), point.data(),
                                     generators.data() + g * dim, f.integrand());
    }
    return sum;
  }
};

// Exact mean over [-1, 1]^dim of prod x_i^p_i.
double cube_mean(const std::vector<int>& powers) {
  double m = 1;
  // A power of 0 contributes the factor 1, so unused axes drop out, and one odd power makes the
  // whole product 0. Powers {2, 2, 0} give 1/3 * 1/3 * 1 = 1/9.
  for (int p : powers) m *= (p % 2 == 1) ? 0.0 : 1.0 / (p + 1);
  return m;
}

// Monomials given as a short list of powers, placed on chosen axes.
struct MonomialCase {
  std::vector<int> powers;  // on the axes in `axes`
  std::vector<int> axes;
};

// Axes wrap modulo dim, and a power is assigned, not added. Two entries that land on the same axis
// therefore keep only the later power, so callers must choose axes that stay distinct in the
// dimension they test.
Monomial make_monomial(int dim, const MonomialCase& c) {
  Monomial m;
  m.powers.assign(dim, 0);
  for (size_t k = 0; k < c.powers.size(); ++k) m.powers[c.axes[k] % dim] = c.powers[k];
  return m;
}

int degree(const MonomialCase& c) {
  int s = 0;
  for (int p : c.powers) s += p;
  return s;
}

// Every monomial of total degree <= 7 in up to three variables, placed on
// axes spread over the dimension (first, middle and last).
std::vector<MonomialCase> monomials_up_to_degree_7(int dim) {
  std::vector<MonomialCase> cases;
  const int last = dim - 1;
  const int middle = dim / 2;
  // Only a starts at 0; b and c start at 1. With a = 0 the longer lists reach monomials that do
  // not involve axis 0, such as y^b z^c on the middle and last axes. The early exits give 8 cases
  // in dimension 1, 36 in dimension 2 and 92 from dimension 3 on.
  for (int a = 0; a <= 7; ++a) {
    cases.push_back({{a}, {last}});
    if (dim < 2) continue;
    for (int b = 1; a + b <= 7; ++b) {
      cases.push_back({{a, b}, {0, last}});
      if (dim < 3) continue;
      for (int c = 1; a + b + c <= 7; ++c) cases.push_back({{a, b, c}, {0, middle, last}});
    }
  }
  return cases;
}

TEST(BasicRule, PointCountsAndTheChangeOfFormAtTwelve) {
  EXPECT_EQ(rule_point_count(1), 9);
  EXPECT_EQ(rule_point_count(2), 21);
  EXPECT_EQ(rule_point_count(11), 2048 + 2 * 11 * 13 + 1);
  EXPECT_EQ(rule_point_count(12), 601);
  EXPECT_EQ(rule_point_count(19), 2 * 19 * 39 + 1);
  // Up to dimension 11 the count includes 2^dim corner-like points, which gives 2335 at 11. The
  // other form grows only quadratically, so the count drops to 601 at 12.
  EXPECT_GT(rule_point_count(11), rule_point_count(12));
  EXPECT_EQ(rule_generator_count(1), 5);
  EXPECT_EQ(rule_generator_count(2), 6);

  // One application on one cell evaluates exactly rulcls distinct points.
  for (int dim = 1; dim <= 20; ++dim) {
    Rule rule(dim);
    Monomial f;
    // All powers zero make the integrand the constant 1; only the call count and the recorded
    // points matter here.
    f.powers.assign(dim, 0);
    f.record = true;
    std::vector<double> lower(dim, -1.0), upper(dim, 1.0), half(dim, 1.0), centre(dim),
        point(dim);
    double error, value;
    apply_rule(dim, lower.data(), upper.data(), half.data(), f.integrand(),
               rule.weights.data(), rule.lenrul, rule.generators.data(), centre.data(),
               point.data(), &error, &value);
    EXPECT_EQ(f.calls, rule_point_count(dim)) << dim;
    // The set compares coordinates exactly, so a point reached twice, within one generator or
    // through two of them, would leave it smaller than the call count.
    std::set<std::vector<double>> distinct(f.points.begin(), f.points.end());
    EXPECT_EQ(static_cast<long>(distinct.size()), f.calls) << dim;
  }
}

TEST(BasicRule, GeneratorCoordinates) {
  for (int dim : {1, 2, 3, 11, 12, 19}) {
    Rule rule(dim);
    const int l = rule.lenrul;
    // lam3 and lamp are the square roots of the widened single-precision
    // constants 0.4707 and 0.85.
    EXPECT_EQ(rule.generator(l - 1)[0], std::sqrt(static_cast<double>(0.4707f))) << dim;
    // The comparison is exact: the double literal 0.85 differs from the widened 0.85f in the
    // eighth decimal, enough to fail it.
    EXPECT_EQ(rule.generator(3)[0], std::sqrt(static_cast<double>(0.85f))) << dim;
    EXPECT_NEAR(rule.generator(2)[0], 0.956, 5e-4) << dim;
    EXPECT_NEAR(rule.generator(l - 1)[0], 0.686, 5e-4) << dim;
    for (int i = 0; i < dim; ++i) EXPECT_EQ(rule.generator(0)[i], 0.0);
    // The last generator of the smaller dimensions has all coordinates equal and yields 2^dim sign
    // patterns. From dimension 12 generator 5 has just two nonzero coordinates, which gives 4 * 12
    // * 11 / 2 = 264 points at 12 instead of 4096.
    if (dim <= 11) {
      EXPECT_NEAR(rule.generator(1)[0], 0.406, 5e-4) << dim;
      for (int i = 0; i < dim; ++i) EXPECT_EQ(rule.generator(l - 1)[i], rule.generator(l - 1)[0]);
    } else {
      EXPECT_EQ(rule.generator(5)[1], rule.generator(5)[0]);
      for (int i = 2; i < dim; ++i) EXPECT_EQ(rule.generator(5)[i], 0.0);
    }
    // Dimension 1 has no second coordinate to read, and with only five generators its index 4 is
    // already the last one.
    if (dim > 1) {
      EXPECT_EQ(rule.generator(4)[1], rule.generator(2)[0]);
    }
  }
  EXPECT_NEAR(Rule(12).generator(1)[0], 0.696, 5e-4);
  // In the larger form this coordinate depends on the dimension, so generators built for one
  // dimension cannot serve another. The temporary rules live until the comparison is done, which
  // keeps the pointers from generator() valid.
  EXPECT_NE(Rule(12).generator(1)[0], Rule(13).generator(1)[0]);
}

TEST(BasicRule, WeightsOfDimensionThree) {
  Rule rule(3);
  // Three significant digits: within half a unit of the last one.
  const double expected[6] = {-0.392, 0.124, 0.0298, 0, 0.00971, 0.0444};
  // The generators have 1, 6, 6, 6, 12 and 8 points, so the rounded weights add up to -0.392 +
  // 0.744 + 0.179 + 0 + 0.117 + 0.355 = 1.003, which is 1 within the rounding allowed here. The
  // zero tolerance of the fourth entry demands an exact 0.
  const double half_unit[6] = {5e-4, 5e-4, 5e-5, 0, 5e-6, 5e-5};
  for (int g = 0; g < 6; ++g) EXPECT_NEAR(rule.w(g, 0), expected[g], half_unit[g]) << g;
  EXPECT_EQ(rule.w(3, 0), 0.0);  // generator 4 serves only the null rules
}

TEST(BasicRule, DegreeSevenExactUpToDimensionEleven) {
  for (int dim : {1, 2, 3, 4, 7, 11}) {
    Rule rule(dim);
    for (const auto& c : monomials_up_to_degree_7(dim)) {
      Monomial f = make_monomial(dim, c);
      // The expected mean is taken from the expanded powers of f, one per axis, not from the short
      // list in c.
      EXPECT_NEAR(rule.column_mean(0, f), cube_mean(f.powers), 2e-14)
          << "dim " << dim << " degree " << degree(c);
    }
  }
}

TEST(BasicRule, NamedMomentsUpToDimensionEleven) {
  // 1, x^2, x^4, x^6, x^2y^2, x^4y^2, x^2y^2z^2.
  const std::vector<std::pair<MonomialCase, double>> moments = {
      {{{0}, {0}}, 1.0},          {{{2}, {0}}, 1.0 / 3},       {{{4}, {0}}, 1.0 / 5},
      {{{6}, {0}}, 1.0 / 7},      {{{2, 2}, {0, 1}}, 1.0 / 9}, {{{4, 2}, {0, 1}}, 1.0 / 15},
      {{{2, 2, 2}, {0, 1, 2}}, 1.0 / 27}};
  // These means are literals, so the check does not lean on cube_mean. Dimension 3 is the smallest
  // that fits: in dimension 2 axis 2 would wrap onto axis 0 and turn x^2y^2z^2 into x^2y^2, whose
  // mean is 1/9 and not 1/27.
  for (int dim : {3, 11}) {
    Rule rule(dim);
    for (const auto& [c, mean] : moments) {
      Monomial f = make_monomial(dim, c);
      EXPECT_NEAR(rule.column_mean(0, f), mean, 1e-14) << dim;
    }
  }
}

TEST(BasicRule, FromDimensionTwelveExactToDegreeFiveAndTwoSixthDegreeFamilies) {
  for (int dim : {12, 15, 19, 20}) {
    Rule rule(dim);
    for (const auto& c : monomials_up_to_degree_7(dim)) {
      Monomial f = make_monomial(dim, c);
      const double got = rule.column_mean(0, f);
      const int deg = degree(c);
      // Points come in pairs of opposite sign along each axis, so a monomial with an odd power
      // sums to 0 at whatever degree. A degree of 7 needs an odd power, so the condition below
      // leaves out only the all-even monomials of degree 6, which are taken up by family
      // afterwards.
      const bool odd = std::any_of(c.powers.begin(), c.powers.end(), [](int p) { return p % 2; });
      if (deg <= 5 || odd) {
        EXPECT_NEAR(got, cube_mean(f.powers), 2e-14) << "dim " << dim << " degree " << deg;
      }
    }
    Monomial x6 = make_monomial(dim, {{6}, {3}});
    EXPECT_NEAR(rule.column_mean(0, x6), 1.0 / 7, 2e-14);
    Monomial x4y2 = make_monomial(dim, {{4, 2}, {0, dim - 1}});
    EXPECT_NEAR(rule.column_mean(0, x4y2), 1.0 / 15, 2e-14);
    Monomial x2y2z2 = make_monomial(dim, {{2, 2, 2}, {0, 5, dim - 1}});
    // The true mean is 1/27, but the rule returns 0: no point of this form has more than two
    // nonzero coordinates, so the product vanishes at each of them. This pins down the known gap
    // of the cheaper form.
    EXPECT_NEAR(rule.column_mean(0, x2y2z2), 0.0, 1e-15);
  }
}

TEST(BasicRule, NullRulesVanishOnLowDegrees) {
  for (int dim : {1, 2, 3, 6, 11, 12, 19}) {
    Rule rule(dim);
    for (const auto& c : monomials_up_to_degree_7(dim)) {
      const int deg = degree(c);
      for (int column = 1; column <= 3; ++column) {
        // The third null rule gives up two degrees: it must already respond to x^4, which the
        // first two still annihilate.
        const int exact_to = column == 3 ? 3 : 5;
        if (deg > exact_to) continue;
        Monomial f = make_monomial(dim, c);
        EXPECT_NEAR(rule.column_mean(column, f), 0.0, 1e-13)
            << "dim " << dim << " column " << column << " degree " << deg;
      }
    }
    // ... and do not vanish on everything: each detects some higher degree.
    Monomial x6 = make_monomial(dim, {{6}, {0}});
    // Each column is tried on a pure power of the lowest even degree beyond its exactness: x^6 for
    // column 1 and x^4 for column 3.
    Monomial x4 = make_monomial(dim, {{4}, {0}});
    EXPECT_GT(std::fabs(rule.column_mean(1, x6)), 1e-4) << dim;
    EXPECT_GT(std::fabs(rule.column_mean(3, x4)), 1e-4) << dim;
  }
}

TEST(BasicRule, NullRulesAreOrthogonalWithTheNormOfTheRuleOverTwo) {
  for (int dim : {1, 3, 12}) {
    Rule rule(dim);
    std::vector<double> pts(rule.lenrul);
    for (int g = 0; g < rule.lenrul; ++g) {
      // A new counter for each generator, so its calls are the number of points of that generator
      // alone.
      Monomial one;
      one.powers.assign(dim, 0);
      // The generator is copied because generator() hands out const data while symmetric_sum
      // permutes its argument as it runs.
      std::vector<double> centre(dim, 0.0), half(dim, 1.0), point(dim),
          gen(rule.generator(g), rule.generator(g) + dim);
      symmetric_sum(dim, centre.data(), half.data(), point.data(), gen.data(), one.integrand());
      pts[g] = one.calls;
    }
    // Weights are stored once per generator but apply to all its points, so the product over
    // points needs the factor pts[g].
    auto inner = [&](int j, int k) {
      double s = 0;
      for (int g = 0; g < rule.lenrul; ++g) s += pts[g] * rule.w(g, j) * rule.w(g, k);
      return s;
    };
    // This is a squared norm, so half the norm appears as a quarter of it. In dimension 3 it is
    // about 0.268, and each null rule must come to about 0.067.
    const double norm = inner(0, 0);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(inner(j, j), norm / 4, 1e-12 * norm) << dim;
      for (int k = j + 1; k <= 3; ++k) EXPECT_NEAR(inner(j, k), 0.0, 1e-12 * norm) << dim;
    }
  }
}

TEST(SymmetricSum, VisitsEverySignedPermutationOnceAndRestoresTheGenerator) {
  struct Case {
    std::vector<double> generator;
    long points;
  };
  const double lam2 = 0.9558;
  // The expected count is the number of distinct orderings times 2 for each nonzero coordinate:
  // (lam2, lam2, 0) has 3 orderings and 4 sign patterns, hence 12. The generators here are all
  // listed in non-increasing order; other orders are not exercised.
  const std::vector<Case> cases = {
      {{lam2, lam2, 0}, 12},
      {{0.5}, 2},
      {{0}, 1},
      {{3, 2, 2, 1, 0, 0}, 180 * 16},  // 6!/(2! 2!) orderings, 2^4 signs
      {{4, 3, 2, 1}, 24 * 16},
      {{1, 1, 1, 1, 1}, 32},
      {{2, 1, 1, 0, 0, 0, 0}, 105 * 8},  // 7!/(2! 4!) orderings
  };
  for (const auto& c : cases) {
    const int dim = static_cast<int>(c.generator.size());
    Monomial f;
    f.powers.assign(dim, 0);
    f.record = true;
    std::vector<double> gen = c.generator, centre(dim, 0.0), half(dim, 1.0), point(dim);
    const double sum =
        symmetric_sum(dim, centre.data(), half.data(), point.data(), gen.data(), f.integrand());
    // The integrand is 1, so the sum itself must equal the point count.
    EXPECT_EQ(sum, static_cast<double>(c.points));
    EXPECT_EQ(f.calls, c.points);
    // Exact restoration matters because a rule's generators are stored once and reused for each
    // cell and each later call.
    EXPECT_EQ(gen, c.generator);
    std::set<std::vector<double>> distinct(f.points.begin(), f.points.end());
    EXPECT_EQ(static_cast<long>(distinct.size()), c.points);
    // Every point is a signed permutation of the generator.
    std::vector<double> sorted_gen = c.generator;
    std::sort(sorted_gen.begin(), sorted_gen.end());
    // Together with the counts above this proves full coverage: as many distinct points as there
    // are signed permutations, each of them one, leaves none out.
    for (const auto& p : f.points) {
      std::vector<double> a;
      for (double v : p) a.push_back(std::fabs(v));
      std::sort(a.begin(), a.end());
      EXPECT_EQ(a, sorted_gen);
    }
  }
}

TEST(SymmetricSum, ScalesAndShiftsPoints) {
  Monomial f;
  f.powers = {1, 0};
  f.record = true;
  std::vector<double> gen = {0.5, 0}, centre = {2, 3}, half = {0.1, 0.2}, point(2);
  symmetric_sum(2, centre.data(), half.data(), point.data(), gen.data(), f.integrand());
  // Sets make the order of visits irrelevant, but the coordinates must match to the bit, so the
  // expected values are written as centre plus or minus generator times half-width.
  std::set<std::vector<double>> got(f.points.begin(), f.points.end());
  std::set<std::vector<double>> expected = {
      {2 + 0.5 * 0.1, 3}, {2 - 0.5 * 0.1, 3}, {2, 3 + 0.5 * 0.2}, {2, 3 - 0.5 * 0.2}};
  EXPECT_EQ(got, expected);
}

// Exact integral of prod x_i^p_i over the box [a, b].
double box_integral(const std::vector<int>& p, const std::vector<double>& a,
                    const std::vector<double>& b) {
  double v = 1;
  // A power of 0 gives the side length b - a. For x^3 y^4 on [0.2, 0.7] x [0.1, 0.4] the factors
  // are 0.059625 and 0.002046, so the integral is about 1.22e-4.
  for (size_t i = 0; i < p.size(); ++i)
    v *= (std::pow(b[i], p[i] + 1) - std::pow(a[i], p[i] + 1)) / (p[i] + 1);
  return v;
}

TEST(RuleApplication, IntegratesPolynomialsOverAnyBoxAndMesh) {
  struct Case {
    int dim;
    std::vector<int> powers;
    std::vector<double> a, b;
    std::vector<int> mesh;
  };
  // Mapping a cell to [-1, 1]^dim keeps the degree of a polynomial, so exactness carries over to
  // each cell. The total degree is at most 7 in the small dimensions and 5 in dimension 12, where
  // the rule promises less.
  const std::vector<Case> cases = {
      {1, {7}, {0.25}, {0.75}, {1}},
      {1, {5}, {0.1}, {0.9}, {3}},
      {2, {3, 4}, {0.2, 0.1}, {0.7, 0.4}, {1, 1}},
      {2, {2, 5}, {0.0, 0.5}, {0.5, 1.0}, {2, 3}},
      {3, {2, 2, 3}, {0.1, 0.2, 0.3}, {0.6, 0.9, 0.5}, {1, 2, 1}},
      {12, {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2}, std::vector<double>(12, 0.25),
       std::vector<double>(12, 0.75), std::vector<int>(12, 1)},
  };
  for (const auto& c : cases) {
    Rule rule(c.dim);
    Monomial f;
    f.powers = c.powers;
    f.record = true;
    std::vector<double> half(c.dim), centre(c.dim), point(c.dim);
    long cells = 1;
    for (int i = 0; i < c.dim; ++i) {
      // apply_rule is given no mesh: the half-widths of a cell imply it. Mesh {2, 3} on a box with
      // sides of 0.5 gives half-widths 0.125 and 1/12, hence 6 cells and 6 * 21 = 126 evaluations.
      half[i] = (c.b[i] - c.a[i]) / (2 * c.mesh[i]);
      cells *= c.mesh[i];
    }
    double error, value;
    apply_rule(c.dim, c.a.data(), c.b.data(), half.data(), f.integrand(), rule.weights.data(),
               rule.lenrul, rule.generators.data(), centre.data(), point.data(), &error, &value);
    const double exact = box_integral(c.powers, c.a, c.b);
    // The absolute term covers small integrals, where a purely relative tolerance would fall below
    // the rounding of the sum.
    EXPECT_NEAR(value, exact, 1e-15 + 1e-13 * std::fabs(exact)) << c.dim;
    EXPECT_GE(error, 0.0);
    EXPECT_EQ(f.calls, cells * rule_point_count(c.dim)) << c.dim;
    for (const auto& p : f.points) {
      for (int i = 0; i < c.dim; ++i) {
        // The bounds are strict because the largest generator coordinate is about 0.956: on [0.25,
        // 0.75] with one cell the points stay between about 0.261 and 0.739.
        EXPECT_GT(p[i], c.a[i]);
        EXPECT_LT(p[i], c.b[i]);
      }
    }
  }
}

TEST(RuleApplication, MeshOfTwoIsTheTwoHalvesSummed) {
  const int dim = 2;
  Rule rule(dim);
  // A function the rule does not integrate exactly, so errors are nonzero.
  auto g = ormid_test::counted([](int, const double* x) { return std::exp(3 * x[0] * x[1]); });
  std::vector<double> centre(dim), point(dim);
  // The upper corner mid closes the left half and the lower corner a2 opens the right one. The
  // half-widths are the same in all three calls, so the full box is cut into two cells and each
  // half is a single one.
  const std::vector<double> a = {0.0, 0.0}, b = {1.0, 0.5}, mid = {0.5, 0.5}, a2 = {0.5, 0.0};
  const std::vector<double> half_cells = {0.25, 0.25};
  double error, value, e1, v1, e2, v2;
  apply_rule(dim, a.data(), b.data(), half_cells.data(), g.integrand(), rule.weights.data(),
             rule.lenrul, rule.generators.data(), centre.data(), point.data(), &error, &value);
  apply_rule(dim, a.data(), mid.data(), half_cells.data(), g.integrand(), rule.weights.data(),
             rule.lenrul, rule.generators.data(), centre.data(), point.data(), &e1, &v1);
  apply_rule(dim, a2.data(), b.data(), half_cells.data(), g.integrand(), rule.weights.data(),
             rule.lenrul, rule.generators.data(), centre.data(), point.data(), &e2, &v2);
  EXPECT_DOUBLE_EQ(value, v1 + v2);
  // Errors add as magnitudes cell by cell. Combining the null rule sums of both cells first could
  // let them cancel and report less than e1 + e2.
  EXPECT_DOUBLE_EQ(error, e1 + e2);
  EXPECT_GT(error, 0.0);
  // Two cells for the full box and one for each half, 84 evaluations in all.
  EXPECT_EQ(g.calls, 4 * rule_point_count(dim));
}

TEST(RuleApplication, ErrorHeuristicsFollowTheNullRules) {
  // The cell error is E1 = |(N1, N2)|, halved when E2 = |(N2, N3)| > 4 E1,
  // raised to E2 when 2 E1 > E2.
  for (int dim : {1, 2, 5, 13}) {
    Rule rule(dim);
    auto g = ormid_test::counted([](int d, const double* x) {
      double s = 0;
      for (int i = 0; i < d; ++i) s += x[i] * (i + 1);
      return std::cos(2 * s);
    });
    std::vector<double> a(dim, 0.0), b(dim, 1.0), half(dim, 0.5), centre(dim), point(dim);
    double error, value;
    apply_rule(dim, a.data(), b.data(), half.data(), g.integrand(), rule.weights.data(),
               rule.lenrul, rule.generators.data(), centre.data(), point.data(), &error, &value);
    // The expected error is rebuilt from the four column sums, with one symmetric sum per
    // generator shared by all columns. The cell is the unit cube, so no volume factor is needed.
    double n[4] = {0, 0, 0, 0};
    std::vector<double> c(dim, 0.5);
    for (int k = 0; k < rule.lenrul; ++k) {
      std::vector<double> gen(rule.generator(k), rule.generator(k) + dim);
      const double s = symmetric_sum(dim, c.data(), half.data(), point.data(), gen.data(),
                                     g.integrand());
      for (int col = 0; col < 4; ++col) n[col] += rule.w(k, col) * s;
    }
    double e1 = std::hypot(n[1], n[2]);
    const double e2 = std::hypot(n[2], n[3]);
    // The order matters, since the second test sees the halved value. With E1 = 1, E2 = 5 gives
    // 0.5, E2 = 3 leaves 1, E2 = 1.5 raises it to 1.5 and E2 = 0.5 keeps 1. After a halving the
    // second test cannot hold, because E2 then exceeds eight times the new E1.
    if (e2 > 4 * e1) e1 /= 2;
    if (2 * e1 > e2) e1 = std::max(e1, e2);
    EXPECT_NEAR(error, e1, 1e-14 * e1 + 1e-300) << dim;
    EXPECT_NEAR(value, n[0], 1e-15) << dim;
  }
}

}  // namespace
