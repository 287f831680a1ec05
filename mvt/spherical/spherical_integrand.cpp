#include "mvt/spherical/spherical_integrand.h"

#include <math.h>

#include "mvt/classic/separation_integrand.h"
#include "mvt/spherical/normal_variate.h"

namespace ormid::spherical {
namespace {

// Moves the doubly infinite variables (negative codes) to the last `infis`
// positions: each finite variable among them is exchanged with the first
// doubly infinite one before it.
void move_doubly_infinite_last(SphericalIntegrand& s, int n, int infis) {
  for (int i = n; i >= n - infis + 1; --i) {  // 1-based positions
    if (s.infi[i - 1] < 0) continue;
    for (int j = 1; j < i; ++j) {
      if (s.infi[j - 1] < 0) {
        classic::swap_variables(j, i, s.a, s.b, s.infi, n, s.cov);
        break;
      }
    }
  }
}

// Cholesky factor of the leading m x m block of cov into the lower triangle
// of u (strict upper triangle zero). A pivot that is not positive gives a zero
// diagonal and a zero column below it. Returns false when the matrix is not
// positive semidefinite: a pivot below -1e-6 j^2 (j the 1-based column), or,
// below a zero pivot, a remaining covariance above that in magnitude, or
// an entry that is not a number.
bool factor(SphericalIntegrand& s, int m) {
  bool semidefinite = true;
  int ii = 0;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) {
      s.u[j][i] = 0;
      s.u[i][j] = s.cov[ii++];
    }
  }
  for (int j = 0; j < m; ++j) {
    const double epsi = ((j + 1) * 1e-6) * (j + 1);
    for (int i = j; i < m; ++i) {
      double tmp = s.u[i][j];
      for (int k = 0; k < j; ++k) tmp = tmp - s.u[i][k] * s.u[j][k];
      if (i == j) {
        s.u[j][j] = tmp < 0 ? 0 : sqrt(tmp);
        if (!(tmp >= -epsi)) semidefinite = false;
      } else if (s.u[j][j] > 0) {
        s.u[i][j] = tmp / s.u[j][j];
      } else {
        if (!(fabs(tmp) <= epsi)) semidefinite = false;
        s.u[i][j] = 0;
      }
    }
  }
  return semidefinite;
}

// Divides each row with a positive diagonal, and that variable's finite
// limits, by the diagonal, so the factor gets a unit diagonal.
void scale_rows(SphericalIntegrand& s, int m) {
  for (int i = 0; i < m; ++i) {
    if (!(s.u[i][i] > 0)) continue;
    if (s.infi[i] != 0) s.a[i] = s.a[i] / s.u[i][i];
    if (s.infi[i] != 1) s.b[i] = s.b[i] / s.u[i][i];
    for (int j = 0; j <= i; ++j) s.u[i][j] = s.u[i][j] / s.u[i][i];  // diagonal last
  }
}

// Multiplies u (rows 0..m-1) on the right by a Householder reflection that
// acts on columns k..m-1 and is built from m - k standard normal values y:
// the reflection along y - |y| e_k.
void reflect(SphericalIntegrand& s, CombinedMrgState& uniform, int m, int k) {
  double y[kMaxSphericalDimension];
  double tmp = 0;
  for (int j = k; j < m; ++j) {
    y[j] = normal_variate(uniform);
    tmp = y[j] * y[j] + tmp;
  }
  tmp = -sqrt(tmp);
  double first = y[k] + tmp;  // y_k - |y|
  if (reflection_cancels(y[k], tmp)) {
    // y_k - |y| = -(|y|^2 - y_k^2) / (y_k + |y|), free of cancellation.
    double rest = 0;
    for (int j = k + 1; j < m; ++j) rest = y[j] * y[j] + rest;
    first = -rest / (y[k] - tmp);
  }
  // y along e_k (or 0): the reflection is the identity, and its scale
  // below would be infinite.
  if (first == 0) return;
  const double bt = 1 / (tmp * first);
  y[k] = first;
  for (int i = 0; i < m; ++i) {
    double sum = 0;
    for (int j = k; j < m; ++j) sum = sum + s.u[i][j] * y[j];
    sum = bt * sum;
    for (int j = k; j < m; ++j) s.u[i][j] = s.u[i][j] - sum * y[j];
  }
}

}  // namespace

bool reflection_cancels(double yk, double minus_norm) {
  // yk + minus_norm lies in [minus_norm, 0] when yk > 0.
  return yk > 0 && yk + minus_norm >= kReflectionCancellation * minus_norm;
}

SphericalSetup setup_integrand(SphericalIntegrand& s, int n, int nu, const double* corr,
                               const double* lower, const double* upper, const int* infi) {
  SphericalSetup out{};
  s.nu = nu;
  int ii = 0;
  int ij = 0;
  for (int i = 0; i < n; ++i) {
    s.infi[i] = infi[i];
    if (infi[i] < 0) {
      ++out.infis;
    } else {
      s.a[i] = 0;
      s.b[i] = 0;
      if (infi[i] != 0) s.a[i] = lower[i];
      if (infi[i] != 1) s.b[i] = upper[i];
    }
    for (int j = 0; j < i; ++j) s.cov[ij++] = corr[ii++];
    s.cov[ij++] = 1;
  }
  // Four sign choices for each of the m(m - 1)/2 pairs of axes.
  out.ns = 1;
  for (int i = 1; i <= 2; ++i) out.ns = (out.ns * 2 * (n - out.infis - i + 1)) / i;

  if (out.infis < n) move_doubly_infinite_last(s, n, out.infis);
  const int m = n - out.infis;
  out.semidefinite = factor(s, m);
  scale_rows(s, m);
  classic::t_limits(nu, s.a[0], s.b[0], s.infi[0], &out.d, &out.e);
  return out;
}

double evaluate_integrand(SphericalIntegrand& s, CombinedMrgState& uniform, RadialCache& radial,
                          int m) {
  // A fresh random orthogonal matrix, accumulated into u.
  for (int k = m - 2; k >= 0; --k) reflect(s, uniform, m, k);

  // Spherical rule: for each pair of axes (c1, c2) in the order (1, 2), (1, 3),
  // (2, 3), (1, 4), ..., the four directions (s1 u_c1 + s2 u_c2)/sqrt(2) with
  // the signs (-,-), (+,-), (-,+), (+,+).
  const double rs = sqrt(2.0);
  double direction[kMaxSphericalDimension];
  int count = 0;
  double p = 0;
  for (int c2 = 1; c2 < m; ++c2) {
    for (int c1 = 0; c1 < c2; ++c1) {
      for (int s2 = -1; s2 <= 1; s2 += 2) {
        for (int s1 = -1; s1 <= 1; s1 += 2) {
          for (int i = 0; i < m; ++i) {
            double sum = 0;
            sum = sum + s1 * s.u[i][c1];
            sum = sum + s2 * s.u[i][c2];
            direction[i] = sum / rs;
          }
          ++count;
          p = p + (line_probability(radial, m, s.nu, s.a, s.b, s.infi, direction) - p) / count;
        }
      }
    }
  }
  // line_probability counts both signs of the radial coordinate.
  return p / 2;
}

}  // namespace ormid::spherical
