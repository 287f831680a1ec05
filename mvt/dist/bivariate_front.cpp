#include <math.h>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/bivariate_codes.h"
#include "mvt/dist/univariate.h"

namespace ormid {

bool reduce_bivariate_codes(int nu, const double lower[2], const double upper[2],
                            const int codes[2], int reduced[2], double* probability) {
  for (int i = 0; i < 2; ++i) reduced[i] = codes[i] > 2 ? 2 : codes[i];
  for (int i = 0; i < 2; ++i) {
    // An interval with its lower limit above the upper one is empty; the
    // differences of the formulas would give a signed number.
    if (reduced[i] == 2 && lower[i] > upper[i]) {
      *probability = 0;
      return true;
    }
  }
  if (reduced[0] >= 0 && reduced[1] >= 0) return false;
  double p = 1;
  for (int i = 0; i < 2; ++i) {
    if (reduced[i] == 0) p = student_cdf(nu, upper[i]);
    if (reduced[i] == 1) p = student_cdf(nu, -lower[i]);
    if (reduced[i] == 2) p = student_cdf(nu, upper[i]) - student_cdf(nu, lower[i]);
  }
  *probability = p;
  return true;
}

namespace {

double t_rectangle(int nu, const double lower[2], const double upper[2], const int codes[2],
                   double r) {
  int c[2];
  double p;
  if (reduce_bivariate_codes(nu, lower, upper, codes, c, &p)) return p;
  if (nu < 1) return bvn_rectangle(lower, upper, c, r);
  const double l1 = lower[0], l2 = lower[1], u1 = upper[0], u2 = upper[1];
  auto t = [nu](double a, double b, double s) { return bvt_lower_orthant(nu, a, b, s); };
  if (c[0] == 2 && c[1] == 2) return t(u1, u2, r) - t(u1, l2, r) - t(l1, u2, r) + t(l1, l2, r);
  if (c[0] == 2 && c[1] == 1) return t(-l1, -l2, r) - t(-u1, -l2, r);
  if (c[0] == 1 && c[1] == 2) return t(-l1, -l2, r) - t(-l1, -u2, r);
  if (c[0] == 2 && c[1] == 0) return t(u1, u2, r) - t(l1, u2, r);
  if (c[0] == 0 && c[1] == 2) return t(u1, u2, r) - t(u1, l2, r);
  if (c[0] == 1 && c[1] == 0) return t(-l1, u2, -r);
  if (c[0] == 0 && c[1] == 1) return t(u1, -l2, -r);
  if (c[0] == 1 && c[1] == 1) return t(-l1, -l2, r);
  return t(u1, u2, r);  // (0, 0)
}

}  // namespace

double bivariate_rectangle(int nu, const double lower[2], const double upper[2],
                           const int codes[2], double r) {
  if (nu > kLargestBivariateDegreesOfFreedom) return NAN;
  return probability_in_unit(t_rectangle(nu, lower, upper, codes, r));
}

double probability_in_unit(double p) {
  if (p < 0) return 0;
  if (p > 1) return 1;
  return p;
}

namespace {

// P(one variable outside its interval), for codes 0..2.
double outside(int nu, int code, double l, double u) {
  if (code == 0) return student_cdf(nu, -u);
  if (code == 1) return student_cdf(nu, l);
  return student_cdf(nu, l) + student_cdf(nu, -u);
}

}  // namespace

// Sums the corner probabilities outside the rectangle: code 1 with lower
// limit u for the part above u, code 0 with upper limit l for the part
// below l. The corners are summed as the formulas give them and only the
// sum is moved into [0, 1].
double bivariate_complement(int nu, const double l[2], const double u[2], const int codes[2],
                            double rho) {
  if (nu > kLargestBivariateDegreesOfFreedom) return NAN;
  int c[2];
  for (int i = 0; i < 2; ++i) {
    // An unrestricted variable is never outside its interval.
    if (codes[i] < 0) return 0;
    c[i] = codes[i] > 2 ? 2 : codes[i];
  }
  // An interval with its lower limit above the upper one is empty, so its
  // variable is always outside; the corner sums would count the band
  // between the limits twice (up to 2 in all).
  const bool empty[2] = {c[0] == 2 && l[0] > u[0], c[1] == 2 && l[1] > u[1]};
  if (empty[0] || empty[1]) {
    double p = 1;
    for (int i = 0; i < 2; ++i)
      if (!empty[i]) p = outside(nu, c[i], l[i], u[i]);
    return probability_in_unit(p);
  }
  double lw[2] = {0, 0};
  double up[2] = {0, 0};
  int inf[2];
  for (int i = 0; i < 2; ++i) {
    if (c[i] % 2 == 0) {
      inf[i] = 1;
      lw[i] = u[i];
    } else {
      inf[i] = 0;
      up[i] = l[i];
    }
  }
  double b = t_rectangle(nu, lw, up, inf, rho);
  for (int i = 0; i < 2; ++i) {
    if (c[i] == 2) {
      inf[i] = 0;
      up[i] = l[i];
      b = t_rectangle(nu, lw, up, inf, rho) + b;
    }
  }
  if (c[0] == 2 && c[1] == 2) {
    inf[0] = 1;
    lw[0] = u[0];
    b = t_rectangle(nu, lw, up, inf, rho) + b;
  }
  return probability_in_unit(b);
}

}  // namespace ormid
