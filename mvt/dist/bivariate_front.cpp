#include "mvt/dist/bivariate.h"
#include "mvt/dist/bivariate_codes.h"
#include "mvt/dist/univariate.h"

namespace ormid {

bool reduce_bivariate_codes(int nu, const double lower[2], const double upper[2],
                            const int codes[2], int reduced[2], double* probability) {
  for (int i = 0; i < 2; ++i) reduced[i] = codes[i] > 2 ? 2 : codes[i];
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

double bivariate_rectangle(int nu, const double lower[2], const double upper[2],
                           const int codes[2], double r) {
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

// Sums the corner probabilities outside the rectangle: code 1 with lower
// limit u for the part above u, code 0 with upper limit l for the part
// below l.
double bivariate_complement(int nu, const double l[2], const double u[2], const int codes[2],
                            double rho) {
  int c[2];
  for (int i = 0; i < 2; ++i) {
    // An unrestricted variable is never outside its interval.
    if (codes[i] < 0) return 0;
    c[i] = codes[i] > 2 ? 2 : codes[i];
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
  double b = bivariate_rectangle(nu, lw, up, inf, rho);
  for (int i = 0; i < 2; ++i) {
    if (c[i] == 2) {
      inf[i] = 0;
      up[i] = l[i];
      b = bivariate_rectangle(nu, lw, up, inf, rho) + b;
    }
  }
  if (c[0] == 2 && c[1] == 2) {
    inf[0] = 1;
    lw[0] = u[0];
    b = bivariate_rectangle(nu, lw, up, inf, rho) + b;
  }
  return b;
}

}  // namespace ormid
