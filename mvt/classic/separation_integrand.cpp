#include "mvt/classic/separation_integrand.h"

#include <math.h>
#include <stdint.h>

#include "mvt/classic/dependent_rows.h"
#include "mvt/classic/method_domain.h"

namespace ormid::classic {
namespace {

// Degrees of freedom nu + k; a sum beyond the 32-bit range saturates.
int dof_plus(int nu, int k) {
  const int64_t v = static_cast<int64_t>(nu) + k;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// 0-based position of element (i, j), 1-based, j <= i, of a packed lower
// triangle with diagonal.
inline int64_t packed(int64_t i, int64_t j) { return i * (i - 1) / 2 + j - 1; }

template <class T>
inline void exchange(T& x, T& y) {
  const T t = x;
  x = y;
  y = t;
}

}  // namespace

void t_limits(int nu, double lower, double upper, int code, double* d, double* e) {
  *d = 0;
  *e = 1;
  if (code >= 0) {
    if (code != 0) *d = t_cdf(nu, lower);
    if (code != 1) *e = t_cdf(nu, upper);
  }
  // An empty or reversed interval has probability 0, not e - d < 0.
  if (*e < *d) *e = *d;
}

void swap_variables(int p, int q, double* a, double* b, int* infi, int n, double* cov) {
  exchange(a[p - 1], a[q - 1]);
  exchange(b[p - 1], b[q - 1]);
  exchange(infi[p - 1], infi[q - 1]);
  // jj and ii are the offsets of rows p and q (1-based positions below).
  int64_t jj = static_cast<int64_t>(p) * (p - 1) / 2;
  int64_t ii = static_cast<int64_t>(q) * (q - 1) / 2;
  exchange(cov[jj + p - 1], cov[ii + q - 1]);
  for (int j = 1; j <= p - 1; ++j) exchange(cov[jj + j - 1], cov[ii + j - 1]);
  jj += p;
  for (int i = p + 1; i <= q - 1; ++i) {
    exchange(cov[jj + p - 1], cov[ii + i - 1]);  // (i, p) and (q, i)
    jj += i;
  }
  ii += q;
  for (int i = q + 1; i <= n; ++i) {
    exchange(cov[ii + p - 1], cov[ii + q - 1]);  // (i, p) and (i, q)
    ii += i;
  }
}

int reduce_problem(int n, int nu, const double* lower, const double* upper, const double* corr,
                   const int* infi_in, double* y, int* infis, double* a, double* b, int* infi_out,
                   double* cov, double* d, double* e) {
  int status = 0;
  // Copy the limits, count the doubly infinite variables, and unpack the
  // correlations into rows with a unit diagonal.
  *infis = 0;
  int64_t next_corr = 0;
  for (int i = 1; i <= n; ++i) {
    infi_out[i - 1] = infi_in[i - 1];
    if (infi_out[i - 1] < 0) {
      *infis += 1;
    } else {
      a[i - 1] = 0;
      b[i - 1] = 0;
      if (infi_out[i - 1] != 0) a[i - 1] = lower[i - 1];
      if (infi_out[i - 1] != 1) b[i - 1] = upper[i - 1];
    }
    for (int j = 1; j <= i - 1; ++j) cov[packed(i, j)] = corr[next_corr++];
    cov[packed(i, i)] = 1;
  }

  // Density constants Gamma((k + 1)/2) / (sqrt(pi) Gamma(k/2)) brought up to
  // k = nu - 1, separately for odd and even k.
  double conodd = 0.3183098861837907;
  double conevn = 0.5;
  for (int k = 1; k < nu; ++k) {
    if (k > 2) {
      if (k % 2 == 0) {
        conevn = (conevn * (k - 1)) / (k - 2);
      } else {
        conodd = (conodd * (k - 1)) / (k - 2);
      }
    }
  }
  if (*infis >= n) return status;

  // Move the doubly infinite variables to the end.
  for (int i = n; i >= n - *infis + 1; --i) {
    if (infi_out[i - 1] >= 0) {
      for (int j = 1; j <= i - 1; ++j) {
        if (infi_out[j - 1] < 0) {
          swap_variables(j, i, a, b, infi_out, n, cov);
          break;
        }
      }
    }
  }

  // Greedy ordering with the Cholesky factor built column by column; y holds
  // the expected values of the placed variables given their intervals.
  const int m = n - *infis;
  int64_t ii = 0;
  double yd = 1;
  for (int i = 1; i <= m; ++i) {
    const int v = dof_plus(nu, i - 1);
    double emin = 1;
    double dmin = 0;
    int jmin = i;
    double cvdiag = 0;
    double amin = 0;
    double bmin = 0;
    double own_rest = 0;  // conditional variance of the row now at position i
    int64_t ij = ii;
    for (int j = i; j <= m; ++j) {
      double sum = 0;
      double sumsq = 0;
      for (int k = 1; k <= i - 1; ++k) {
        sum = cov[ij + k - 1] * y[k - 1] + sum;
        sumsq = cov[ij + k - 1] * cov[ij + k - 1] + sumsq;
      }
      ij += j;
      const double rest = cov[ij - 1] - sumsq;
      if (j == i) own_rest = rest;
      sumsq = sqrt(rest > 0 ? rest : 0.0);
      if (sumsq > 0) {
        const double ai = yd * (a[j - 1] - sum) / sumsq;
        const double bi = yd * (b[j - 1] - sum) / sumsq;
        double dj;
        double ej;
        t_limits(dof_plus(nu, j - 1), ai, bi, infi_out[j - 1], &dj, &ej);
        if (emin - dmin >= ej - dj) {
          jmin = j;
          amin = ai;
          bmin = bi;
          dmin = dj;
          emin = ej;
          cvdiag = sumsq;
        }
      }
    }
    if (jmin != i) swap_variables(i, jmin, a, b, infi_out, n, cov);

    // Once no candidate is left, what remains of the matrix given the
    // placed variables must vanish: a clearly negative variance or a
    // clearly nonzero covariance among the remaining rows means the
    // correlation matrix is not positive semidefinite.
    // (A row left without a candidate only because its interval
    // probability is not a number is not checked.)
    const double epsi = (i * 1e-6) * i;
    const bool no_deviation = cvdiag <= 0 && !(own_rest > 0);
    if (no_deviation && !(own_rest >= -epsi)) status = kNotPositiveSemidefiniteStatus;
    ij = ii + i;
    cov[ij - 1] = cvdiag;
    for (int j = i + 1; j <= m; ++j) {
      double sum = cov[ij + i - 1];
      for (int k = 1; k <= i - 1; ++k) sum = sum - cov[ii + k - 1] * cov[ij + k - 1];
      if (cvdiag > 0) {
        cov[ij + i - 1] = sum / cvdiag;
      } else {
        if (no_deviation && !(fabs(sum) <= epsi)) status = kNotPositiveSemidefiniteStatus;
        cov[ij + i - 1] = 0;
      }
      ij += j;
    }

    double con;
    if (v % 2 == 0) {
      if (v > 2) conevn = (conevn * (v - 1)) / (v - 2);
      con = conevn;
    } else {
      if (v > 2) conodd = (conodd * (v - 1)) / (v - 2);
      con = conodd;
    }

    if (cvdiag > 0) {
      double yl = 0;
      double yu = 0;
      const int code = infi_out[i - 1];
      if (code != 0 && v > 1) {
        yl = (-con * v / (v - 1)) / pow(amin * amin / v + 1, (v - 1) / 2.0);
      }
      if (code != 1 && v > 1) {
        yu = (-con * v / (v - 1)) / pow(bmin * bmin / v + 1, (v - 1) / 2.0);
      }
      y[i - 1] = ((yu - yl) / (emin - dmin)) / yd;
      for (int j = 1; j <= i; ++j) {
        ii += 1;
        cov[ii - 1] = cov[ii - 1] / cvdiag;
      }
      if (code != 0) a[i - 1] = a[i - 1] / cvdiag;
      if (code != 1) b[i - 1] = b[i - 1] / cvdiag;
    } else {
      // An exact linear function of the variables before it: placed with
      // y = 0 and an undivided row.
      y[i - 1] = 0;
      ii += i;
    }
    yd = yd / sqrt((y[i - 1] * yd + 1) * (y[i - 1] * yd - 1) / dof_plus(nu, i) + 1);
  }
  t_limits(nu, a[0], b[0], infi_out[0], d, e);
  return status;
}

double setup_integrand(SeparationIntegrand& s, int n, int nu, const double* corr, const double* lower,
                       const double* upper, const int* infi, int* infis, double* d, double* e) {
  if (n > kMaxClassicDimension || !classic_dof_in_range(nu)) return kOutOfRangeStatus;
  int status =
      reduce_problem(n, nu, lower, upper, corr, infi, s.y, infis, s.a, s.b, s.infi, s.cov, d, e);
  s.regular = 0;
  s.dependent = 0;
  if (*infis < n) {
    const int attached = attach_dependent_rows(s, n - *infis);
    if (attached != 0) status = attached;
    if (s.dependent > 0) {
      *infis = n - s.regular;
      double lower1 = s.a[0];
      double upper1 = s.b[0];
      int code1 = s.infi[0];
      join_dependent_limits(s, 1, 1.0, &lower1, &upper1, &code1);
      t_limits(nu, lower1, upper1, code1, d, e);
    }
  }
  s.nu = nu;
  s.d1 = *d;
  s.e1 = *e;
  return status;
}

double evaluate_integrand(SeparationIntegrand& s, TDensityCache& cache, int dim, const double* x) {
  double di = s.d1;
  double ei = s.e1;
  double prod = ei - di;
  int ij = 1;  // 1-based position in the packed factor
  double yd = 1;
  for (int i = 1; i <= dim; ++i) {
    const double w = di + x[i - 1] * (ei - di);
    const double ui = t_quantile(cache, dof_plus(s.nu, i - 1), w);
    s.y[i - 1] = ui / yd;
    const int v = dof_plus(s.nu, i);
    yd = yd / sqrt((ui - 1) * (1 + ui) / v + 1);
    double sum = 0;
    for (int j = 1; j <= i; ++j) {
      ij += 1;
      sum = s.cov[ij - 1] * s.y[j - 1] + sum;
    }
    ij += 1;  // skip the diagonal of row i + 1
    double lower = (s.a[i] - sum) * yd;
    double upper = (s.b[i] - sum) * yd;
    int code = s.infi[i];
    if (s.dependent > 0) join_dependent_limits(s, i + 1, yd, &lower, &upper, &code);
    t_limits(v, lower, upper, code, &di, &ei);
    prod = (ei - di) * prod;
  }
  return prod;
}

}  // namespace ormid::classic
