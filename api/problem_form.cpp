#include "api/problem_form.h"

#include <math.h>

#include "api/psd_check.h"

namespace ormid::api {

namespace {

// |cov_ij - cov_ji| allowed, relative to sqrt(cov_ii cov_jj).
constexpr double kSymmetryTolerance = 1e-10;

bool finite(double x) { return x - x == 0; }

int form_covariance(int n, const double* cov, SharedForm& form) {
  for (int i = 0; i < n * n; ++i)
    if (!finite(cov[i])) return ORMID_ERR_MATRIX_NOT_FINITE;
  for (int i = 0; i < n; ++i) {
    // The diagonal comes first, because the symmetry test and the correlations below divide or
    // scale by these deviations.
    const double v = cov[i * n + i];
    if (v == 0) return ORMID_ERR_ZERO_VARIANCE;
    if (v < 0) return ORMID_ERR_NOT_PSD;
    form.sd[i] = sqrt(v);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      const double a = cov[i * n + j];
      const double b = cov[j * n + i];
      const double scale = form.sd[i] * form.sd[j];
      // With deviations 2 and 3 the two entries may differ by 6e-10. Within that, their mean is
      // used.
      if (!(fabs(a - b) <= kSymmetryTolerance * scale)) return ORMID_ERR_NOT_SYMMETRIC;
      double r = (a == b ? a : (a + b) / 2) / scale;
      // Rounding may carry a perfect correlation just beyond 1.
      if (fabs(r) > 1) {
        if (fabs(r) > 1 + kPsdTolerance) return ORMID_ERR_NOT_PSD;
        r = r > 0 ? 1.0 : -1.0;
      }
      // Packed lower triangle without the diagonal, row by row: (1,0) goes to 0, (2,0) to 1, (2,1)
      // to 2 and (3,1) to 4.
      form.corr[i * (i - 1) / 2 + j] = r;
    }
  }
  form.scaled = true;
  return ORMID_OK;
}

// A null array means zero correlations. Limits are then not divided, as scaled is false.
int form_correlation(int n, const double* corr, SharedForm& form) {
  const int count = n * (n - 1) / 2;
  for (int k = 0; k < count; ++k) {
    const double r = corr ? corr[k] : 0.0;
    if (!(r >= -1 && r <= 1)) return ORMID_ERR_CORRELATION;
    form.corr[k] = r;
  }
  for (int i = 0; i < n; ++i) form.sd[i] = 1.0;
  form.scaled = false;
  return ORMID_OK;
}

}  // namespace

int method_capacity(int method) {
  switch (method) {
    case ORMID_LATTICE:
    case ORMID_TILTED:
    case ORMID_AUTO: return 100;
    case ORMID_CRUDE:
    case ORMID_KOROBOV:
    case ORMID_SUBREGION: return 20;
    case ORMID_SPHERICAL: return 50;
    default: return 0;
  }
}

int integer_degrees_of_freedom(double df) {
  if (df == 0 || df == HUGE_VAL) return 0;
  // The range test refuses NaN and keeps the cast within int; the floor test refuses values such
  // as 2.5.
  if (!(df >= 1 && df <= kLargestDegreesOfFreedom) || df != floor(df)) return -1;
  return static_cast<int>(df);
}

bool fractional_degrees_of_freedom(double df) {
  return df >= 1 && df <= kLargestDegreesOfFreedom && df != floor(df);
}

int form_shared(const ormid_problem& problem, SharedForm& form, double* work) {
  form.df = 0;
  const int capacity = method_capacity(problem.method);
  if (capacity == 0) return ORMID_ERR_METHOD;
  const int n = problem.dimension;
  if (n < 1 || n > capacity) return ORMID_ERR_DIMENSION;
  int nu = integer_degrees_of_freedom(problem.df);
  form.real_df = 0.0;
  const bool tilted = problem.method == ORMID_TILTED || problem.method == ORMID_AUTO;
  const bool takes_normal = problem.method == ORMID_LATTICE || tilted;
  if (nu < 0 && problem.method == ORMID_LATTICE && fractional_degrees_of_freedom(problem.df)) {
    // The lattice method integrates fractional df with a chi quantile for
    // real df; nu keeps the whole part for what only needs its size.
    form.real_df = problem.df;
    nu = static_cast<int>(floor(problem.df));
  } else if (nu < 0 && tilted && problem.df >= 1 && problem.df <= kLargestDegreesOfFreedom) {
    // The tilted method takes any real df from 1 on (the scale's chi
    // density is then log-concave); a problem the automatic choice gives
    // to the lattice method keeps them as real df there.
    nu = -1;
    if (fractional_degrees_of_freedom(problem.df)) form.real_df = problem.df;
  } else if (nu < 0 || (nu == 0 && !takes_normal)) {
    return ORMID_ERR_DEGREES_OF_FREEDOM;
  }
  form.df = nu == 0 ? 0.0 : problem.df;
  form.n = n;
  form.method = problem.method;
  form.nu = nu;
  form.mean = problem.mean;
  form.has_nc = false;
  for (int i = 0; i < n; ++i) form.nc[i] = 0.0;
  if (problem.noncentrality) {
    // The automatic choice takes the lattice method for them.
    if (problem.method != ORMID_LATTICE && problem.method != ORMID_AUTO)
      return ORMID_ERR_NONCENTRALITY;
    for (int i = 0; i < n; ++i) {
      if (!finite(problem.noncentrality[i])) return ORMID_ERR_NONCENTRALITY;
      form.nc[i] = problem.noncentrality[i];
      if (form.nc[i] != 0) form.has_nc = true;
    }
  }
  const int code = problem.covariance ? form_covariance(n, problem.covariance, form)
                                      : form_correlation(n, problem.correlation, form);
  if (code != ORMID_OK) return code;
  if (!positive_semidefinite(n, form.corr, work)) return ORMID_ERR_NOT_PSD;
  return ORMID_OK;
}

int form_row(const SharedForm& form, const double* lower, const double* upper, const int* infi,
             const double* mean, RowForm& row) {
  row.empty = false;
  for (int i = 0; i < form.n; ++i) {
    // Code 0 uses the upper limit, 1 the lower, 2 or more both, and a negative code neither.
    const int code = infi ? infi[i] : 2;
    bool has_lower = lower && code >= 1;
    bool has_upper = upper && (code == 0 || code >= 2);
    // Unused limits are read as 0, so a NaN stored there is not an error.
    double a = has_lower ? lower[i] : 0.0;
    double b = has_upper ? upper[i] : 0.0;
    if (a != a || b != b) return ORMID_ERR_NAN_LIMIT;
    const double mu = mean ? mean[i] : 0.0;
    if (!finite(mu)) return ORMID_ERR_MEAN;
    // Centre and scale only when there is something to do, so that the
    // correlation form passes the caller's limits on unchanged.
    if (mu != 0) {
      a -= mu;
      b -= mu;
    }
    if (form.scaled) {
      a /= form.sd[i];
      b /= form.sd[i];
    }
    // Tested after scaling, so a limit that became infinite by overflow is dropped as well.
    if (has_lower && a == -HUGE_VAL) has_lower = false;
    if (has_upper && b == HUGE_VAL) has_upper = false;
    // The loop goes on after an empty interval, so a NaN limit or bad mean further on is still
    // reported.
    if ((has_lower && a == HUGE_VAL) || (has_upper && b == -HUGE_VAL) ||
        (has_lower && has_upper && a > b))
      row.empty = true;
    row.lower[i] = has_lower ? a : 0.0;
    row.upper[i] = has_upper ? b : 0.0;
    // Standardized limits of -infinity and 1.5 give code 0 with a stored lower limit of 0.
    row.infi[i] = has_lower ? (has_upper ? 2 : 1) : (has_upper ? 0 : -1);
  }
  return ORMID_OK;
}

}  // namespace ormid::api
