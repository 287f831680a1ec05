#include "mvt/lattice/error_bounds.h"

#include <math.h>

#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"
#include "mvt/lattice/lattice_tables.h"

namespace ormid::lattice {

namespace {

constexpr double kEps = 2.220446049250313e-16;

// Error of sqrt(1 - x) when x near 1 is known to its rounding; counted
// only where 1 - x is small (elsewhere it is the ordinary rounding the
// 1e-15 floor covers).
double root_error(double x) {
  double u = 1.0 - x;
  if (!(u >= 0.0)) u = 0.0;
  if (u >= 0.01) return 0.0;
  return sqrt(u + 4.0 * kEps) - sqrt(u);
}

// Error of one lower orthant P(T1 < h, T2 < k) beyond rounding. It depends
// on the limits through squares only, so it is the same for the
// sign-flipped orthants a rectangle is assembled from.
double orthant_error(int nu, double h, double k, double r) {
  const double ors = 1.0 - r * r;
  // 1 - r^2 is known to about eps: near |r| = 1 the square roots of it
  // and of the ratios built on it carry eps / sqrt(1 - r^2).
  const double near_one = ors < 0.01 && ors > 0.0 ? 2.0 * kEps / sqrt(ors) : 0.0;
  if (nu % 2 != 0) return near_one;
  const double hrk = h - r * k;
  const double krh = k - r * h;
  const double xnhk = hrk * hrk / (hrk * hrk + ors * (nu + k * k));
  const double xnkh = krh * krh / (krh * krh + ors * (nu + h * h));
  return near_one + (root_error(xnkh) + root_error(xnhk)) / 3.141592653589793;
}

// Interval probability of a central variable alone, rounded up: by 1e-9 of
// itself and 1e-12 of the larger distribution function value it is formed
// from (the t series for large nu is good to about that). Exactly 0 for an
// empty interval, or for a tail the distribution function gives as 0.
double interval_alone(int nu, int code, double lo, double hi) {
  double m;
  double larger;
  if (code == 0) {
    m = larger = student_cdf(nu, hi);
  } else if (code == 1) {
    m = larger = student_cdf(nu, -lo);
  } else if (!(lo < hi)) {
    return lo == lo && hi == hi ? 0.0 : 1.0;
  } else if (lo >= 0.0) {
    larger = student_cdf(nu, -lo);
    m = larger - student_cdf(nu, -hi);
  } else {
    larger = student_cdf(nu, hi);
    m = larger - student_cdf(nu, lo);
  }
  // A limit that is not a number bounds nothing.
  if (m != m || larger != larger) return 1.0;
  if (m < 0.0) m = 0.0;
  return m * (1.0 + 1e-9) + 1e-12 * larger;
}

}  // namespace

double probability_upper_bound(int n, int nu, const double* lower, const double* upper,
                               const int* infi, const double* dl) {
  double bound = 1.0;
  for (int i = 0; i < n; ++i) {
    const int code = infi[i] > 2 ? 2 : infi[i];
    if (code < 0 || (nu >= 1 && dl[i] != 0.0)) continue;
    const double m = interval_alone(nu, code, lower[i] - dl[i], upper[i] - dl[i]);
    if (m < bound) bound = m;
  }
  return bound;
}

bool integrand_is_constant(const IntegrandState& s, int rows) {
  for (int i = 1; i <= rows; ++i) {
    int nonzero = 0;
    for (int j = 1; j <= i; ++j) nonzero += s.cov[packed(i, j)] != 0.0;
    if (nonzero > 1) return false;
    if (s.nu > 0 && ((s.infi[i - 1] != 0 && s.a[i - 1] != 0.0) ||
                     (s.infi[i - 1] != 1 && s.b[i - 1] != 0.0)))
      return false;
  }
  return true;
}

namespace {

// The departure of the integrand from its value at x(dim) = 1 - width,
// integrated over the sliver up to x(dim) = 1 on a geometric grid, along
// the line through x (whose other coordinates are set).
double sliver_mass(IntegrandState& s, ChiCache& chi, int dim, double* x, double width) {
  auto at = [&](double gap) {
    x[dim - 1] = 1.0 - gap;
    return evaluate_integrand(s, chi, dim, x);
  };
  const double edge = at(width);
  double mass = 0.0;
  double gap = width;
  double f = edge;
  // Quartering the gap 32 times reaches x(dim) = 1 (the radial scale 0).
  for (int k = 0; k < 32; ++k) {
    const double next_gap = gap / 4.0;
    const double g = at(next_gap);
    mass += (gap - next_gap) * (fabs(f - edge) + fabs(g - edge)) / 2.0;
    gap = next_gap;
    f = g;
  }
  return mass;
}

}  // namespace

double unresolved_radial_mass(IntegrandState& s, ChiCache& chi, int dim, int evaluations,
                              double estimate) {
  if (s.nu <= 0 || dim < 1 || dim > kMaxVariables || evaluations < 1) return 0.0;
  const double width = 2.0 / evaluations;
  double x[kMaxVariables];
  for (int j = 0; j < dim - 1; ++j) x[j] = 0.5;
  const double centre = sliver_mass(s, chi, dim, x, width);
  if (!(centre > estimate / 8.0) || dim == 1) return centre;
  // Worth a closer look: the average over the other coordinates, on the
  // 31 points of the smallest lattice rule (shifted to their centres), and
  // twice that for what 31 points may miss.
  const int points = kLatticeSizes[0];
  const double c = dim > 2 ? lattice_multiplier(1, dim - 1) : 1.0;
  double mean = 0.0;
  for (int k = 0; k < points; ++k) {
    double g = (k + 0.5) / points;
    for (int j = 0; j < dim - 1; ++j) {
      x[j] = g;
      g = fmod(g * c, 1.0);
    }
    mean += (sliver_mass(s, chi, dim, x, width) - mean) / (k + 1);
  }
  return 2.0 * (mean > centre ? mean : centre);
}

namespace {

// A bias bound beside a sampled estimate joins its error estimate.
void add_bias_to_error(double cost, double epsabs, double epsrel, double value, double* errest,
                       int* status) {
  if (!(cost > 0.0)) return;
  *errest = *errest + cost;
  const double relative = epsrel * fabs(value);
  if (*status == 0 && !(*errest <= (epsabs > relative ? epsabs : relative))) *status = 1;
}

}  // namespace

void add_unsampled_error(IntegrandState& s, ChiCache& chi, int dim, int evaluations, double epsabs,
                         double epsrel, double value, double* errest, int* status) {
  add_bias_to_error(s.reduction_cost, epsabs, epsrel, value, errest, status);
  // A t estimate below what the smallest radial scales may hold unseen
  // says only that the points missed them: that mass joins the error.
  if (s.nu > 0 && value == value) {
    const double unseen = unresolved_radial_mass(s, chi, dim, evaluations, fabs(value));
    if (unseen > fabs(value)) add_bias_to_error(unseen, epsabs, epsrel, value, errest, status);
  }
}

double bivariate_t_error_bound(int nu, const double lower[2], const double upper[2],
                               const int codes[2], double r) {
  double limits[2][2];
  int count[2];
  for (int i = 0; i < 2; ++i) {
    count[i] = 0;
    if (codes[i] != 1) limits[i][count[i]++] = upper[i];
    if (codes[i] >= 1) limits[i][count[i]++] = lower[i];
  }
  double e = nu * kEps / 16.0;
  for (int p = 0; p < count[0]; ++p)
    for (int q = 0; q < count[1]; ++q) e += orthant_error(nu, limits[0][p], limits[1][q], r);
  return e > 1e-15 ? e : 1e-15;
}

bool resolve_nearly_dependent_pair(IntegrandState& s, int n, int nu, const double* corr,
                                   const double* lower, const double* upper, const double* dl,
                                   const int* infi, double* value, double* errest) {
  if (!(s.reduction_cost > 0.0)) return false;
  int pair[2];
  int found = 0;
  for (int i = 0; i < n; ++i) {
    if (infi[i] < 0) continue;
    if (found == 2) return false;
    pair[found++] = i;
  }
  if (found != 2) return false;
  const double r = corr[pair[1] * (pair[1] - 1) / 2 + pair[0]];
  if (!(fabs(r) < 1.0)) return false;
  double lo[2];
  double up[2];
  int codes[2];
  for (int k = 0; k < 2; ++k) {
    const int i = pair[k];
    codes[k] = infi[i] > 2 ? 2 : infi[i];
    lo[k] = lower[i] - dl[i];
    up[k] = upper[i] - dl[i];
  }
  double v = bivariate_rectangle(nu, lo, up, codes, r);
  // An empty interval, or a value rounding left below 0, is 0.
  for (int k = 0; k < 2; ++k)
    if (codes[k] == 2 && lo[k] > up[k]) v = 0.0;
  *value = v < 0.0 ? 0.0 : v;
  *errest = nu < 1 ? 1e-15 : bivariate_t_error_bound(nu, lo, up, codes, r);
  s.reduction_cost = 0.0;
  return true;
}

}  // namespace ormid::lattice
