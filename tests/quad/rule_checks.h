// Comparison of a computed rule with the extended-precision reference: each
// node against the nearest zero found by Newton's method from it, each
// weight against the Christoffel number there, and exactness through the
// Gram matrix of the orthonormal polynomials.
#ifndef ORMID_TESTS_QUAD_RULE_CHECKS_H
#define ORMID_TESTS_QUAD_RULE_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "reference_rules.h"

namespace quad_reference {

// Weights below this are expected to have underflowed in double precision.
constexpr Real kSmallestCheckedWeight = 1e-290L;

struct Node {
  double x;
  double w;
};

// Nodes strictly increasing; node and weight of each against the zero of
// `curve` (value, slope) nearest it and `christoffel_at` that zero.
inline void expect_nodes_and_weights(const std::vector<Node>& rule,
                                     const std::function<void(Real, Real&, Real&)>& curve,
                                     const std::function<Real(Real)>& christoffel_at,
                                     double node_tolerance, double weight_tolerance) {
  double worst_node = 0, worst_weight = 0;
  for (size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) {
      ASSERT_LT(rule[i - 1].x, rule[i].x) << "node " << i;
    }
    const Real zero = newton(curve, rule[i].x);
    const double node_error =
        zero == 0 ? std::fabs(rule[i].x) : double(std::fabs((rule[i].x - zero) / zero));
    worst_node = std::max(worst_node, node_error);
    const Real weight = christoffel_at(zero);
    if (weight > kSmallestCheckedWeight) {
      worst_weight = std::max(worst_weight, double(std::fabs((rule[i].w - weight) / weight)));
    } else {
      EXPECT_LE(rule[i].w, 1e-280) << "node " << i;
      EXPECT_GE(rule[i].w, 0.0) << "node " << i;
    }
  }
  EXPECT_LE(worst_node, node_tolerance);
  EXPECT_LE(worst_weight, weight_tolerance);
}

// sum_i w_i p_j(x_i) p_k(x_i) = delta_jk for the listed rows j and every k
// with j + k <= degree, k <= degree / 2 + 1.
inline void expect_exact_to_degree(const std::vector<Node>& rule, const Recurrence& rec,
                                   int degree, const std::vector<int>& rows, double tolerance) {
  const int count = degree / 2 + 2;
  std::vector<std::vector<Real>> gram(rows.size(), std::vector<Real>(count, 0));
  std::vector<Real> p;
  for (const Node& node : rule) {
    orthonormal(rec, count, node.x, p);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int k = 0; k < count; ++k) gram[r][k] += node.w * p[rows[r]] * p[k];
    }
  }
  double worst = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int k = 0; k < count && rows[r] + k <= degree; ++k) {
      const Real expected = rows[r] == k ? 1 : 0;
      worst = std::max(worst, double(std::fabs(gram[r][k] - expected)));
    }
  }
  EXPECT_LE(worst, tolerance);
}

inline double weight_sum(const std::vector<Node>& rule) {
  double sum = 0;
  for (const Node& node : rule) sum += node.w;
  return sum;
}

inline std::vector<Node> zip(const std::vector<double>& x, const std::vector<double>& w) {
  std::vector<Node> rule;
  for (size_t i = 0; i < x.size(); ++i) rule.push_back({x[i], w[i]});
  return rule;
}

}  // namespace quad_reference

#endif
