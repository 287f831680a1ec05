#include <math.h>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/bivariate_codes.h"
#include "mvt/dist/univariate.h"

namespace ormid {
namespace {

struct Node {
  double x;  // node of the rule on [-1, 1], negative half only
  double w;  // its weight
};

// Gauss-Legendre rules on [-1, 1], correctly rounded (made by
// tools/reference/gauss_legendre_nodes.py). Only the negative half is held,
// from the node nearest -1 toward 0; each node is used as 1 + x and 1 - x.
constexpr Node kRule6[3] = {
    {-0.932469514203152, 0.17132449237917036},
    {-0.6612093864662645, 0.3607615730481386},
    {-0.2386191860831969, 0.46791393457269104},
};
constexpr Node kRule12[6] = {
    {-0.9815606342467192, 0.04717533638651183}, {-0.9041172563704749, 0.10693932599531843},
    {-0.7699026741943047, 0.16007832854334622}, {-0.5873179542866175, 0.20316742672306592},
    {-0.3678314989981802, 0.2334925365383548},  {-0.1252334085114689, 0.24914704581340277},
};
constexpr Node kRule20[10] = {
    {-0.9931285991850949, 0.017614007139152118}, {-0.9639719272779138, 0.04060142980038694},
    {-0.912234428251326, 0.06267204833410907},   {-0.8391169718222188, 0.08327674157670475},
    {-0.7463319064601508, 0.10193011981724044},  {-0.636053680726515, 0.11819453196151841},
    {-0.5108670019508271, 0.13168863844917664},  {-0.37370608871541955, 0.14209610931838204},
    {-0.22778585114164507, 0.14917298647260374}, {-0.07652652113349734, 0.15275338713072584},
};

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
// Single-precision 0.3 and 0.925 widened to double: a correlation of
// exactly 0.3 or 0.925 as a double stays in the cheaper branch.
constexpr double kSmallRule = 0.30000001192092896;
constexpr double kHighCorrelation = 0.925000011920929;

double square(double v) { return v * v; }

// Moderate correlation: integrate the derivative in r of the orthant
// probability along asin(r).
double moderate(const Node* rule, int nodes, double h, double k, double r) {
  const double hk = h * k;
  const double hs = (h * h + k * k) / 2;
  const double asr = asin(r);
  double bvn = 0;
  for (int i = 0; i < nodes; ++i) {
    double sn = sin(asr * (1 + rule[i].x) / 2);
    bvn = rule[i].w * exp((sn * hk - hs) / (1 - sn * sn)) + bvn;
    sn = sin(asr * (1 - rule[i].x) / 2);
    bvn = rule[i].w * exp((sn * hk - hs) / (1 - sn * sn)) + bvn;
  }
  return bvn * asr / kFourPi + normal_cdf(-h) * normal_cdf(-k);
}

// High correlation: expansion around |r| = 1 with a quadrature correction.
double high(const Node* rule, int nodes, double h, double k, double r) {
  double hk = h * k;
  if (r < 0) {
    k = -k;
    hk = -hk;
  }
  double bvn = 0;
  if (fabs(r) < 1) {
    const double as = (1 - r) * (1 + r);
    double a = sqrt(as);
    const double bs = square(h - k);
    const double c = (4 - hk) / 8;
    const double d = (12 - hk) / 16;
    bvn = a * exp(-(bs / as + hk) / 2) *
          ((1 - c * (bs - as) * (1 - d * bs / 5) / 3) + c * d * as * as / 5);
    if (hk > -160) {
      const double b = sqrt(bs);
      bvn = bvn - exp(-hk / 2) * sqrt(kTwoPi) * normal_cdf(-b / a) * b *
                      (1 - c * bs * (1 - d * bs / 5) / 3);
    }
    a = a / 2;
    for (int i = 0; i < nodes; ++i) {
      const double x = rule[i].x;
      const double w = rule[i].w;
      double xs = square(a * (1 + x));
      double rs = sqrt(1 - xs);
      bvn = a * w *
                (exp(-bs / (2 * xs) - hk / (1 + rs)) / rs -
                 exp(-(bs / xs + hk) / 2) * (c * xs * (d * xs + 1) + 1)) +
            bvn;
      xs = as * square(1 - x) / 4;
      rs = sqrt(1 - xs);
      bvn = (a * w * exp(-(bs / xs + hk) / 2)) *
                (exp(-hk * (1 - rs) / ((1 + rs) * 2)) / rs - (c * xs * (d * xs + 1) + 1)) +
            bvn;
    }
    bvn = -bvn / kTwoPi;
  }
  if (r > 0) bvn = normal_cdf(-(h > k ? h : k)) + bvn;
  if (r < 0) {
    const double gap = normal_cdf(-h) - normal_cdf(-k);
    bvn = -bvn + (gap > 0 ? gap : 0);
  }
  return bvn;
}

// The orthant probability as the formulas give it.
double orthant(double h, double k, double r) {
  const double ar = fabs(r);
  const Node* rule = kRule20;
  int nodes = 10;
  if (ar < kSmallRule) {
    rule = kRule6;
    nodes = 3;
  } else if (ar < 0.75) {
    rule = kRule12;
    nodes = 6;
  }
  if (ar < kHighCorrelation) return moderate(rule, nodes, h, k, r);
  return high(rule, nodes, h, k, r);
}

// Beyond 40 in magnitude a limit is infinite to double precision (the
// normal tail is below 1e-300 from 37 on), but there the products of the
// limits in the formulas can overflow and meet a zero factor (0 * inf when
// r = 0, exp(+huge) * 0 at high negative correlation, inf - inf at infinite
// limits), giving not-a-number for a well-defined probability.
double bounded_limit(double v) {
  constexpr double kFar = 40;
  if (v > kFar) return kFar;
  if (v < -kFar) return -kFar;
  return v;
}

}  // namespace

// Every result the formulas give stays as it is; only a not-a-number from
// inputs that are numbers is recomputed with the limits bounded, which
// gives the limit probability.
double bvn_upper_orthant(double h, double k, double r) {
  const double p = orthant(h, k, r);
  if (p == p || h != h || k != k || r != r) return p;
  return orthant(bounded_limit(h), bounded_limit(k), r);
}

namespace {

double normal_rectangle(const double lower[2], const double upper[2], const int codes[2],
                        double r) {
  int reduced[2];
  double p;
  if (reduce_bivariate_codes(0, lower, upper, codes, reduced, &p)) return p;
  const double l1 = lower[0], l2 = lower[1], u1 = upper[0], u2 = upper[1];
  const int c1 = reduced[0], c2 = reduced[1];
  if (c1 == 2 && c2 == 2) {
    return bvn_upper_orthant(l1, l2, r) - bvn_upper_orthant(u1, l2, r) -
           bvn_upper_orthant(l1, u2, r) + bvn_upper_orthant(u1, u2, r);
  }
  if (c1 == 2 && c2 == 1) return bvn_upper_orthant(l1, l2, r) - bvn_upper_orthant(u1, l2, r);
  if (c1 == 1 && c2 == 2) return bvn_upper_orthant(l1, l2, r) - bvn_upper_orthant(l1, u2, r);
  if (c1 == 2 && c2 == 0) return bvn_upper_orthant(-u1, -u2, r) - bvn_upper_orthant(-l1, -u2, r);
  if (c1 == 0 && c2 == 2) return bvn_upper_orthant(-u1, -u2, r) - bvn_upper_orthant(-u1, -l2, r);
  if (c1 == 1 && c2 == 0) return bvn_upper_orthant(l1, -u2, -r);
  if (c1 == 0 && c2 == 1) return bvn_upper_orthant(-u1, l2, -r);
  if (c1 == 1 && c2 == 1) return bvn_upper_orthant(l1, l2, r);
  return bvn_upper_orthant(-u1, -u2, r);  // (0, 0)
}

}  // namespace

double bvn_rectangle(const double lower[2], const double upper[2], const int codes[2], double r) {
  return probability_in_unit(normal_rectangle(lower, upper, codes, r));
}

}  // namespace ormid
