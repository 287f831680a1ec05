#include "mvt/lattice/integrand.h"

#include <math.h>

#include <algorithm>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "mvt/lattice/error_bounds.h"

namespace ormid::lattice {

void closed_forms(int* nd, int nu, double* a, double* b, double* dl, double* cov, int* infi,
                   double* snu, double* value, double* errest, int* status) {
  if (*status > 0) {
    *value = 0.0;
    *errest = 1.0;
  } else if (*nd == 0) {
    *value = 1.0;
    *errest = 0.0;
  } else if (*nd == 1 && (nu < 1 || fabs(dl[0]) == 0.0)) {
    // An interval given with its lower limit above the upper one has
    // probability 0, as the integrand gives it; the plain difference of the
    // distribution function would be negative.
    double v = 1.0;
    if (infi[0] != 1) v = student_cdf(nu, b[0] - dl[0]);
    if (infi[0] != 0) v = v - student_cdf(nu, a[0] - dl[0]);
    *value = v < 0.0 ? 0.0 : v;
    *errest = 2e-16;
    *nd = 0;
  } else if (*nd == 2 && (nu < 1 || fabs(dl[0]) + fabs(dl[1]) == 0.0)) {
    if (infi[0] != 0) a[0] = a[0] - dl[0];
    if (infi[0] != 1) b[0] = b[0] - dl[0];
    if (infi[1] != 0) a[1] = a[1] - dl[1];
    if (infi[1] != 1) b[1] = b[1] - dl[1];
    if (fabs(cov[2]) > 0.0) {
      // Row 2 is regular; cov[1] is its coefficient on the first variable.
      const double d = sqrt(1.0 + cov[1] * cov[1]);
      if (infi[1] != 0) a[1] = a[1] / d;
      if (infi[1] != 1) b[1] = b[1] / d;
      cov[1] = cov[1] / d;
      // The rectangle formula gives 0 for an empty interval (lower limit
      // above the upper one, as the integrand gives it) and a value in
      // [0, 1]; the t formula loses digits far in a tail, and the error
      // says so.
      *value = bivariate_rectangle(nu, a, b, infi, cov[1]);
      *errest = nu >= 1 ? bivariate_t_error_bound(nu, a, b, infi, cov[1]) : 1e-15;
    } else {
      // Row 2 constrains the first variable too: join the two intervals.
      if (infi[0] != 0) {
        if (infi[1] != 0) a[0] = std::max(a[0], a[1]);
      } else if (infi[1] != 0) {
        a[0] = a[1];
      }
      if (infi[0] != 1) {
        if (infi[1] != 1) b[0] = std::min(b[0], b[1]);
      } else if (infi[1] != 1) {
        b[0] = b[1];
      }
      if (infi[0] != infi[1]) infi[0] = 2;
      double v = 1.0;
      if (infi[0] != 1) v = student_cdf(nu, b[0]);
      if (infi[0] != 0) v = v - student_cdf(nu, a[0]);
      *value = v < 0.0 ? 0.0 : v;
      *errest = 2e-16;
    }
    *nd = 0;
  } else if (nu > 0) {
    *snu = sqrt(static_cast<double>(nu));
  } else {
    *nd = *nd - 1;
  }
}

int setup_real_df_integrand(IntegrandState& s, int n, double nu, const double* corr,
                            const double* lower, const double* upper, const double* dl,
                            const int* infi, int* nd, double* value, double* errest) {
  int status = sort_problem(n, lower, upper, dl, corr, infi, s.y, true, nd, s.a, s.b, s.dl, s.cov,
                            s.infi, &s.reduction_cost);
  s.nu = 1;
  s.real_nu = nu;
  s.real_lkn = chi_log_constant_real(nu);
  if (status > 0) {
    *value = 0.0;
    *errest = 1.0;
  } else if (*nd == 0) {
    *value = 1.0;
    *errest = 0.0;
  } else {
    s.snu = sqrt(nu);
  }
  return status;
}

int setup_integrand(IntegrandState& s, int n, int nu, const double* corr, const double* lower,
                    const double* upper, const double* dl, const int* infi, int* nd, double* value,
                    double* errest) {
  int status = sort_problem(n, lower, upper, dl, corr, infi, s.y, true, nd, s.a, s.b, s.dl, s.cov,
                            s.infi, &s.reduction_cost);
  s.nu = nu;
  s.real_nu = 0.0;
  closed_forms(nd, nu, s.a, s.b, s.dl, s.cov, s.infi, &s.snu, value, errest, &status);
  // Two variables joined as a dependent pair though their correlation is
  // not quite 1 in size: the bivariate formula with the true correlation.
  if (status == 0 && *nd == 0)
    resolve_nearly_dependent_pair(s, n, nu, corr, lower, upper, dl, infi, value, errest);
  return status;
}

namespace {

// Rows are taken in groups of kGroup. When a group starts, its rows' sums
// dl(i) + cov(i, 1) y(1) + ... + cov(i, ny) y(ny) over the ny variables
// drawn so far are formed together (independent chains over contiguous
// rows); within the group each newly drawn y(ny) is then added to the
// group's later rows. Every row's sum thus takes its terms in the order
// j = 1, 2, ... as in a plain row-by-row sum, with the same result.
constexpr int kGroup = 4;

void start_group(int first, int count, int ny, const double* dl, const double* cov, const double* y,
                 double* sums) {
  if (count == kGroup) {
    const double* c0 = cov + packed(first, 1);
    const double* c1 = cov + packed(first + 1, 1);
    const double* c2 = cov + packed(first + 2, 1);
    const double* c3 = cov + packed(first + 3, 1);
    double s0 = dl[first - 1], s1 = dl[first], s2 = dl[first + 1], s3 = dl[first + 2];
    for (int j = 0; j < ny; ++j) {
      const double yj = y[j];
      s0 = s0 + c0[j] * yj;
      s1 = s1 + c1[j] * yj;
      s2 = s2 + c2[j] * yj;
      s3 = s3 + c3[j] * yj;
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
    return;
  }
  for (int k = 0; k < count; ++k) {
    const double* c = cov + packed(first + k, 1);
    double sk = dl[first + k - 1];
    for (int j = 0; j < ny; ++j) sk = sk + c[j] * y[j];
    sums[k] = sk;
  }
}

}  // namespace

double sequential_conditioning(int rows, const double* x, double r, const double* dl,
                               const int* infi, const double* a, const double* b, const double* cov,
                               double* y, double* di, double* ei, int* ny_out) {
  double sums[kGroup];
  int group_first = 1;
  int group_count = 0;
  double value = 1.0;
  int ny = 0;
  bool infa = false;
  bool infb = false;
  double ai = 0.0;
  double bi = 0.0;
  *ny_out = 0;
  for (int i = 1; i <= rows; ++i) {
    if (i == group_first + group_count) {
      group_first = i;
      group_count = std::min(kGroup, rows - i + 1);
      start_group(group_first, group_count, ny, dl, cov, y, sums);
    }
    const double s = sums[i - group_first];
    if (infi[i - 1] != 0) {
      const double t = r * a[i - 1] - s;
      ai = infa ? std::max(ai, t) : t;
      infa = true;
    }
    if (infi[i - 1] != 1) {
      const double t = r * b[i - 1] - s;
      bi = infb ? std::min(bi, t) : t;
      infb = true;
    }
    if (i == rows || cov[packed(i + 1, ny + 2)] > 0.0) {
      interval_probability(ai, bi, 2 * infa + infb - 1, di, ei);
      if (*di >= *ei) {
        *ny_out = ny;
        return 0.0;
      }
      value = value * (*ei - *di);
      ++ny;
      if (i < rows) {
        const double z = normal_quantile(*di + x[ny - 1] * (*ei - *di));
        y[ny - 1] = z;
        for (int l = i + 1; l < group_first + group_count; ++l)
          sums[l - group_first] = sums[l - group_first] + cov[packed(l, ny)] * z;
      }
      infa = false;
      infb = false;
    }
  }
  *ny_out = ny;
  return value;
}

}  // namespace ormid::lattice

