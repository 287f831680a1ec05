/*
 * Builds the sequential form with an in-place, pivoted Cholesky factorization. For each row,
 * sort_problem gets candidate widths from interval_probability, brings the narrowest into place
 * with swap_variables, and uses density for the expected value that later choices condition on.
 * Rows without usable variance are folded into constraints on earlier variables, and
 * dependent_row_cost bounds the effect. While it runs, finished columns of cov hold the factor and
 * the trailing part still holds conditional covariances.
 */
#include "mvt/lattice/problem_setup.h"

#include <math.h>

#include "mvt/dist/univariate.h"

namespace ormid::lattice {

void interval_probability(double ai, double bi, int code, double* di, double* ei) {
  double d = 0.0;
  double e = 1.0;
  if (code >= 0) {
    if (code != 0) d = normal_cdf(ai);
    if (code != 1) e = normal_cdf(bi);
  }
  // Reversed limits count as an empty interval, so e - d does not go negative.
  if (e < d) e = d;
  *di = d;
  *ei = e;
}

double density(int nu, double x) {
  if (nu > 0) {
    double c = 1.0 / sqrt(static_cast<double>(nu));
    // The product replaces the gamma functions of the constant: nu = 3 gives 1/sqrt(3) * 2/1 / pi
    // = 0.3676, nu = 4 gives 1/2 * 3/2 / 2 = 0.375.
    for (int i = nu - 2; i >= 1; i -= 2) c = c * (i + 1) / i;
    if (nu % 2 == 0) {
      c = c / 2.0;
    } else {
      c = c / 3.141592653589793;
    }
    return c / pow(sqrt(1.0 + x * x / nu), nu + 1.0);
  }
  if (fabs(x) < 10.0) return exp(-x * x / 2.0) / 2.506628274631001;
  return 0.0;
}

namespace {

inline void exchange(double& x, double& y) {
  const double t = x;
  x = y;
  y = t;
}

inline void exchange(int& x, int& y) {
  const int t = x;
  x = y;
  y = t;
}

}  // namespace

void swap_variables(int p, int q, double* a, double* b, double* dl, int* infi, int n, double* cov) {
  exchange(a[p - 1], a[q - 1]);
  exchange(b[p - 1], b[q - 1]);
  exchange(dl[p - 1], dl[q - 1]);
  exchange(infi[p - 1], infi[q - 1]);
  exchange(cov[packed(p, p)], cov[packed(q, q)]);
  for (int k = 1; k <= p - 1; ++k) exchange(cov[packed(p, k)], cov[packed(q, k)]);
  // Between p and q, the stored triangle has p's element in column p but q's in row q. Element (q,
  // p) is in no loop because the exchange maps it to itself.
  for (int k = p + 1; k <= q - 1; ++k) exchange(cov[packed(k, p)], cov[packed(q, k)]);
  for (int k = q + 1; k <= n; ++k) exchange(cov[packed(k, p)], cov[packed(k, q)]);
}

double dependent_row_cost(const double* cov, int i, double epsi, double residual, int code) {
  double dropped = residual > 0.0 ? residual : 0.0;
  double kept = 0.0;
  for (int j = i - 1; j >= 1; --j) {
    const double c = cov[packed(i, j)];
    if (fabs(c) > epsi) {
      for (int l = 1; l <= j; ++l) kept += cov[packed(i, l)] * cov[packed(i, l)];
      break;
    }
    dropped += c * c;
  }
  // This must precede the division, since kept may be 0 as well. If only kept is 0 the quotient is
  // infinite and the cap returns 1.
  if (dropped == 0.0) return 0.0;
  const double limits = code == 2 ? 2.0 : 1.0;
  const double cost = limits * sqrt(dropped) / (3.141592653589793 * sqrt(kept));
  return cost < 1.0 ? cost : 1.0;
}

int sort_problem(int n, const double* lower, const double* upper, const double* dl,
                 const double* corr, const int* infi, double* y, bool reorder, int* nd_out, double* a,
                 double* b, double* wdl, double* cov, int* winfi, double* reduction_cost) {
  int status = 0;
  if (reduction_cost != nullptr) *reduction_cost = 0.0;
  int nd = n;
  for (int i = 1; i <= n; ++i) {
    a[i - 1] = 0.0;
    b[i - 1] = 0.0;
    wdl[i - 1] = 0.0;
    // Codes above 2 mean the same as 2 everywhere, the dependent-row flip
    // included.
    const int code = infi[i - 1] > 2 ? 2 : infi[i - 1];
    winfi[i - 1] = code;
    if (code < 0) {
      --nd;
    } else {
      if (code != 0) a[i - 1] = lower[i - 1];
      if (code != 1) b[i - 1] = upper[i - 1];
      wdl[i - 1] = dl[i - 1];
    }
    // corr omits the diagonal, so its row i starts at (i-1)(i-2)/2; row 3 starts at index 1.
    const int first = (i - 1) * (i - 2) / 2;
    for (int j = 1; j <= i - 1; ++j) cov[packed(i, j)] = corr[first + j - 1];
    cov[packed(i, i)] = 1.0;
  }
  *nd_out = nd;
  if (nd <= 0) return status;

  // Doubly infinite variables go behind the others.
  for (int i = n; i >= nd + 1; --i) {
    if (winfi[i - 1] >= 0) {
      for (int j = 1; j <= i - 1; ++j) {
        if (winfi[j - 1] < 0) {
          swap_variables(j, i, a, b, wdl, winfi, n, cov);
          break;
        }
      }
    }
  }

  for (int i = 1; i <= nd; ++i) {
    double demin = 1.0;
    int jmin = i;
    double cvdiag = 0.0;
    double amin = 0.0;
    double bmin = 0.0;
    // The variance threshold grows with the row: 1e-6 for row 1, 1e-4 for row 10.
    const double epsi = (i * 1e-6) * i;
    const int jl = reorder ? nd : i;
    for (int j = i; j <= jl; ++j) {
      if (cov[packed(j, j)] > epsi) {
        const double sumsq = sqrt(cov[packed(j, j)]);
        double s = wdl[j - 1];
        // s becomes the mean of variable j with the placed variables fixed at their expected
        // values y.
        for (int k = 1; k <= i - 1; ++k) s += cov[packed(j, k)] * y[k - 1];
        const double aj = (a[j - 1] - s) / sumsq;
        const double bj = (b[j - 1] - s) / sumsq;
        double d;
        double e;
        interval_probability(aj, bj, winfi[j - 1], &d, &e);
        // Ties go to the later candidate. If no candidate has variance above epsi, cvdiag stays 0
        // and row i is handled as dependent.
        if (demin >= e - d) {
          jmin = j;
          amin = aj;
          bmin = bj;
          demin = e - d;
          cvdiag = sumsq;
        }
      }
    }
    if (jmin > i) swap_variables(i, jmin, a, b, wdl, winfi, n, cov);
    if (cov[packed(i, i)] < -epsi) status = 3;
    const double residual = cov[packed(i, i)];
    cov[packed(i, i)] = cvdiag;

    if (cvdiag > 0.0) {
      for (int l = i + 1; l <= nd; ++l) {
        // Column i of row l is divided first because the update below reads it at j = l.
        cov[packed(l, i)] = cov[packed(l, i)] / cvdiag;
        for (int j = i + 1; j <= l; ++j) cov[packed(l, j)] = cov[packed(l, j)] - cov[packed(l, i)] * cov[packed(j, i)];
      }
      const int code = winfi[i - 1];
      if (demin > epsi) {
        const double t1 = code != 0 ? density(0, amin) : 0.0;
        const double t2 = code != 1 ? density(0, bmin) : 0.0;
        // Mean of a standard normal truncated to (amin, bmin); for the interval (0, infinity) it
        // is 0.3989 / 0.5 = 0.798. The branches below avoid dividing by a tiny demin.
        y[i - 1] = (t1 - t2) / demin;
      } else if (code == 0) {
        y[i - 1] = bmin;
      } else if (code == 1) {
        y[i - 1] = amin;
      } else if (code == 2) {
        y[i - 1] = (amin + bmin) / 2.0;
      }
      for (int j = 1; j <= i; ++j) cov[packed(i, j)] = cov[packed(i, j)] / cvdiag;
      a[i - 1] = a[i - 1] / cvdiag;
      b[i - 1] = b[i - 1] / cvdiag;
      wdl[i - 1] = wdl[i - 1] / cvdiag;
    } else {
      // Dependent row: it becomes a further constraint on the last earlier
      // variable it involves.
      if (reduction_cost != nullptr) {
        *reduction_cost += dependent_row_cost(cov, i, epsi, residual, winfi[i - 1]);
        if (*reduction_cost > 1.0) *reduction_cost = 1.0;
      }
      for (int l = i + 1; l <= nd; ++l) cov[packed(l, i)] = 0.0;
      for (int j = i - 1; j >= 1; --j) {
        const double c = cov[packed(i, j)];
        if (fabs(c) > epsi) {
          a[i - 1] = a[i - 1] / c;
          b[i - 1] = b[i - 1] / c;
          wdl[i - 1] = wdl[i - 1] / c;
          // Dividing by a negative c reverses the inequality: -0.5 z <= 1 becomes z >= -2, so code
          // 0 turns into 1.
          if (c < 0.0) {
            exchange(a[i - 1], b[i - 1]);
            if (winfi[i - 1] != 2) winfi[i - 1] = 1 - winfi[i - 1];
          }
          for (int l = 1; l <= j; ++l) cov[packed(i, l)] = cov[packed(i, l)] / c;
          for (int l = j + 1; l <= i - 1; ++l) {
            if (cov[packed(l, j + 1)] > 0.0) {
              // Moves the row up to sit directly before the first row using variable j + 1. Only
              // rows move; columns keep their variables, so y, indexed by column, is not
              // exchanged.
              for (int k = i - 1; k >= l; --k) {
                for (int m = 1; m <= k; ++m) exchange(cov[packed(k, m)], cov[packed(k + 1, m)]);
                exchange(a[k - 1], a[k]);
                exchange(b[k - 1], b[k]);
                exchange(wdl[k - 1], wdl[k]);
                exchange(winfi[k - 1], winfi[k]);
              }
              break;
            }
          }
          break;
        }
        // Clears negligible coefficients so that the row really ends at the variable it
        // constrains.
        cov[packed(i, j)] = 0.0;
      }
      y[i - 1] = 0.0;
    }
  }
  return status;
}

}  // namespace ormid::lattice
