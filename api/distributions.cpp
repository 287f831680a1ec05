// Vectorised univariate and bivariate normal and t functions with means and
// standard deviations. Stateless: no context.
#include <math.h>

#include "api/closed_forms.h"
#include "api/problem_form.h"
#include "common/export.h"
#include "mvt/tails/bivariate_tails.h"
#include "mvt/tails/normal_tail.h"
#include "mvt/tails/student_t.h"
#include "ormid/ormid.h"

namespace ormid::api {
namespace {

// Infinity minus itself is NaN, as is NaN minus itself, so both fail the comparison.
bool finite(double x) { return x - x == 0; }

// Standardizes x with mean and sd entry i; ORMID_OK or the code.
int standardize(double x, const double* mean, const double* sd, size_t i, double* z) {
  // A null array stands for mean 0 or standard deviation 1 in every entry.
  const double mu = mean ? mean[i] : 0.0;
  const double s = sd ? sd[i] : 1.0;
  if (!finite(mu)) return ORMID_ERR_MEAN;
  if (!(s > 0) || !finite(s)) return ORMID_ERR_STANDARD_DEVIATION;
  // Only NaN is refused. An infinite x is a valid limit and stays infinite below, because mu and s
  // are finite by now.
  if (x != x) return ORMID_ERR_POINT;
  double v = x;
  // With x = 7, mean 1 and sd 2 this gives z = 3.
  if (mu != 0) v -= mu;
  if (s != 1) v /= s;
  *z = v;
  return ORMID_OK;
}

// The tail functions take df = +inf for the normal.
double real_degrees(int nu) { return nu < 1 ? HUGE_VAL : static_cast<double>(nu); }

// One bad entry does not stop a call: it gets NaN, the others are still computed, and the code
// returned is that of the earliest failure.
void keep_first(int* first, int code) {
  if (*first == ORMID_OK) *first = code;
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

extern "C" {

ORMID_EXPORT int ormid_univariate_cdf(size_t count, const double* x, const double* mean,
                                      const double* sd, double df, double* out) {
  if (count > 0 && (!x || !out)) return ORMID_ERR_NULL_ARGUMENT;
  // A negative result marks a df that is refused for the whole call, before any output is written;
  // 0 selects the normal distribution.
  const int nu = integer_degrees_of_freedom(df);
  if (nu < 0) return ORMID_ERR_DEGREES_OF_FREEDOM;
  int first = ORMID_OK;
  for (size_t i = 0; i < count; ++i) {
    double z;
    const int code = standardize(x[i], mean, sd, i, &z);
    if (code != ORMID_OK) {
      keep_first(&first, code);
      out[i] = __builtin_nan("");
      continue;
    }
    // Each value in its own tail, with relative accuracy in both.
    out[i] = ormid::tails::t_cdf(z, real_degrees(nu));
  }
  return first;
}

ORMID_EXPORT int ormid_univariate_quantile(size_t count, const double* p, const double* mean,
                                           const double* sd, double df, double* out) {
  if (count > 0 && (!p || !out)) return ORMID_ERR_NULL_ARGUMENT;
  const int nu = integer_degrees_of_freedom(df);
  if (nu < 0) return ORMID_ERR_DEGREES_OF_FREEDOM;
  int first = ORMID_OK;
  for (size_t i = 0; i < count; ++i) {
    double unused;
    // Called only for its checks of mean and sd; the standardized zero is thrown away.
    int code = standardize(0.0, mean, sd, i, &unused);
    // Written so that NaN fails too; 0 and 1 themselves are accepted.
    if (code == ORMID_OK && !(p[i] >= 0 && p[i] <= 1)) code = ORMID_ERR_PROBABILITY;
    if (code != ORMID_OK) {
      keep_first(&first, code);
      out[i] = __builtin_nan("");
      continue;
    }
    double z = ormid::tails::t_quantile(p[i], real_degrees(nu));
    const double mu = mean ? mean[i] : 0.0;
    const double s = sd ? sd[i] : 1.0;
    // Undoes standardize in reverse order, scaling before shifting: z = 3 with sd 2 and mean 1
    // gives 7.
    if (s != 1) z *= s;
    if (mu != 0) z += mu;
    out[i] = z;
  }
  return first;
}

// Pair i takes entries 2i and 2i + 1 of lower, upper, mean and sd, but entry i of rho. Null limits
// mean unbounded and a null rho means 0. The infinite abseps handed to bivariate_probability makes
// its tolerance test pass, so the least value of 1e-2 alone decides whether an available series
// result is kept: at 0.01 its error bound is 1e-14 + 2e-15, a relative 1.2e-12.
ORMID_EXPORT int ormid_bivariate_cdf(size_t count, const double* lower, const double* upper,
                                     const double* mean, const double* sd, const double* rho,
                                     double df, double* out) {
  if (count > 0 && !out) return ORMID_ERR_NULL_ARGUMENT;
  const int nu = integer_degrees_of_freedom(df);
  if (nu < 0) return ORMID_ERR_DEGREES_OF_FREEDOM;
  int first = ORMID_OK;
  for (size_t i = 0; i < count; ++i) {
    double a[2];
    double b[2];
    bool empty = false;
    int code = ORMID_OK;
    const double r = rho ? rho[i] : 0.0;
    if (!(r >= -1 && r <= 1)) code = ORMID_ERR_CORRELATION;
    for (int k = 0; k < 2 && code == ORMID_OK; ++k) {
      const size_t j = 2 * i + k;
      const double lo = lower ? lower[j] : -HUGE_VAL;
      const double hi = upper ? upper[j] : HUGE_VAL;
      code = standardize(lo, mean, sd, j, &a[k]);
      if (code == ORMID_OK) code = standardize(hi, mean, sd, j, &b[k]);
      const bool has_lower = a[k] != -HUGE_VAL;
      const bool has_upper = b[k] != HUGE_VAL;
      // A lower limit of +infinity, an upper limit of -infinity or reversed limits describe an
      // empty rectangle, which is answered with probability 0 and not reported as an error.
      if (a[k] == HUGE_VAL || b[k] == -HUGE_VAL || (has_lower && has_upper && a[k] > b[k]))
        empty = true;
    }
    if (code != ORMID_OK) {
      keep_first(&first, code);
      out[i] = __builtin_nan("");
      continue;
    }
    // Relative accuracy of about 1e-12 everywhere: the fast series only
    // where its absolute accuracy gives that.
    out[i] = empty ? 0.0 : bivariate_probability(a, b, r, real_degrees(nu), 1e-2, HUGE_VAL, 0).value;
  }
  return first;
}

}  // extern "C"
