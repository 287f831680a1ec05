#include "mvt/tails/student_t.h"

#include <float.h>
#include <math.h>

#include "mvt/tails/density_integral.h"
#include "mvt/tails/incomplete_beta.h"
#include "mvt/tails/normal_tail.h"

namespace ormid::tails {
namespace {

// Beyond this many degrees of freedom the normal stands in: its relative
// difference from t is below 1e-6 even at tails of 1e-300 (about x^4 / 4df
// at x = 37).
constexpr double kNormalDegrees = 1e12;

bool normal_case(double df) { return df > kNormalDegrees; }

bool valid(double x, double df) { return x == x && df > 0; }

// log x and log(1 - x) of the incomplete beta argument x = df / (df + t^2),
// each formed without a subtraction, for u = |t| / sqrt(df) (taken in
// logarithms where u or its square would overflow).
void beta_arguments(double t, double df, double* log_x, double* log_y) {
  const double log_u = log(fabs(t)) - 0.5 * log(df);
  if (log_u > 345) {
    *log_x = -2 * log_u;
    *log_y = -exp(-2 * log_u);
    return;
  }
  if (log_u < -345) {
    *log_x = -exp(2 * log_u);
    *log_y = 2 * log_u;
    return;
  }
  const double u = fabs(t) / sqrt(df);
  *log_x = -log1p(u * u);
  *log_y = -log1p(1 / (u * u));
}

}  // namespace

TDegrees t_degrees(double df) {
  TDegrees d;
  d.df = df;
  d.log_beta = df > 0 && !normal_case(df) ? log_beta(0.5 * df, 0.5) : 0.0;
  return d;
}

double log_t_upper(double x, const TDegrees& d) {
  const double df = d.df;
  if (!valid(x, df)) return __builtin_nan("");
  if (normal_case(df)) return log_normal_upper(x);
  if (x == HUGE_VAL) return -HUGE_VAL;
  if (x == -HUGE_VAL) return 0.0;
  double log_x, log_y;
  beta_arguments(x, df, &log_x, &log_y);
  // P(|T| > |x|) = I_x(df/2, 1/2); its complement is P(|T| <= |x|).
  const LogBetaPair pair = log_incomplete_beta(0.5 * df, 0.5, log_x, log_y, d.log_beta);
  if (x >= 0) return -M_LN2 + pair.lower;
  return -M_LN2 + log1p(exp(pair.upper));
}

double t_upper(double x, const TDegrees& d) {
  if (!valid(x, d.df)) return __builtin_nan("");
  if (normal_case(d.df)) return normal_upper(x);
  return exp(log_t_upper(x, d));
}

double log_t_density(double x, const TDegrees& d) {
  const double df = d.df;
  if (!valid(x, df)) return __builtin_nan("");
  if (normal_case(df)) return log_normal_density(x);
  if (fabs(x) == HUGE_VAL) return -HUGE_VAL;
  double log_x, log_y;
  beta_arguments(x, df, &log_x, &log_y);
  return -d.log_beta - 0.5 * log(df) + 0.5 * (df + 1) * log_x;
}

double t_interval(double a, double b, const TDegrees& d) {
  const double df = d.df;
  if (!valid(a, df) || b != b) return __builtin_nan("");
  if (normal_case(df)) return normal_interval(a, b);
  if (!(a < b)) return 0.0;
  if (a + b < 0) {
    const double t = a;
    a = -b;
    b = -t;
  }
  // Now |a| <= b.
  const auto log_density = [&d](double x) { return log_t_density(x, d); };
  const double scale = df < 1 ? sqrt(df) : 1.0;  // width of the density's peak
  if (a <= 0) {
    if (b - a <= 1) {
      int pieces = static_cast<int>(ceil((b - a) / (0.25 * scale)));
      if (pieces > 64) pieces = 64;
      return density_integral(a, b, pieces < 1 ? 1 : pieces, false, log_density);
    }
    return 1.0 - t_upper(b, d) - t_upper(-a, d);
  }
  // Tails that differ by a factor 2 or more keep their relative accuracy
  // in the difference; closer ones are integrated in pieces over which the
  // density changes by a bounded factor: in x, or in log x where the tail
  // is a power law.
  const double ua = t_upper(a, d), ub = t_upper(b, d);
  if (ub <= 0.5 * ua) return ua - ub;
  // |d log density / dx| = (df + 1) x / (df + x^2), largest at x = sqrt(df).
  const double root = sqrt(df);
  const double slope_at = root < a ? a : (root > b ? b : root);
  const double slope = (df + 1) * slope_at / (df + slope_at * slope_at);
  const double linear = (b - a) * slope / 0.5;
  const double growth = 1 + fmin(df + 1, b * b * (1 + 1 / df));  // in s = log x
  const double logarithmic = log(b / a) * growth / 0.5;
  const bool use_log = logarithmic < linear;
  double pieces = ceil(use_log ? logarithmic : linear);
  if (pieces < 1) pieces = 1;
  if (pieces > 256) pieces = 256;
  return density_integral(a, b, static_cast<int>(pieces), use_log, log_density);
}

double log_t_upper(double x, double df) { return log_t_upper(x, t_degrees(df)); }
double t_upper(double x, double df) { return t_upper(x, t_degrees(df)); }
double t_cdf(double x, double df) { return t_upper(-x, df); }
double log_t_density(double x, double df) { return log_t_density(x, t_degrees(df)); }
double t_interval(double a, double b, double df) { return t_interval(a, b, t_degrees(df)); }

double t_upper_quantile(double q, double df) {
  if (!(q >= 0 && q <= 1) || !(df > 0)) return __builtin_nan("");
  if (q == 0) return HUGE_VAL;
  if (q == 1) return -HUGE_VAL;
  if (q > 0.5) return -t_upper_quantile(1.0 - q, df);  // 1 - q exact there
  if (q == 0.5) return 0.0;
  if (normal_case(df)) return normal_upper_quantile(q);
  if (df == 1) return 1.0 / tan(M_PI * q);  // Cauchy
  const double lq = log(q);
  // Newton steps on log P(T > x) in s = asinh(x): nearly linear in s both
  // where the tail is normal-like and where it is a power law; a bracket
  // [lo, hi] in s keeps every step safe.
  double lo = 0, hi = asinh(DBL_MAX);
  const TDegrees d = t_degrees(df);
  if (log_t_upper(DBL_MAX, d) > lq) return HUGE_VAL;  // beyond the doubles
  
  const double z = normal_upper_quantile(q);
  const double power_law = ((0.5 * df - 1) * log(df) - d.log_beta - lq) / df;
  double x0 = power_law < 700 ? exp(power_law) : DBL_MAX;
  if (z > x0) x0 = z;
  double s = asinh(x0);
  if (!(s > lo && s < hi)) s = 0.5 * (lo + hi);
  for (int step = 0; step < 200; ++step) {
    const double x = sinh(s);
    const double log_tail = log_t_upper(x, d);
    const double g = log_tail - lq;
    if (g > 0) lo = s; else hi = s;
    if (g == 0) break;
    // d/ds log P(T > x) = -density / P(T > x) * cosh(s)
    const double dg = -exp(log_t_density(x, d) - log_tail) * cosh(s);
    double next = s - g / dg;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const double step_size = fabs(next - s);
    s = next;
    if (step_size <= 4e-16 * (s < 1 ? s : 1) || hi - lo <= 4e-16 * (s < 1 ? s : 1)) break;
  }
  return sinh(s);
}

double t_relative_accuracy(double df) {
  if (normal_case(df)) return 2e-13;
  return 2e-13 + 1e-15 * pow(df, 0.85);
}

double t_quantile(double p, double df) {
  if (!(p >= 0 && p <= 1) || !(df > 0)) return __builtin_nan("");
  if (p == 0) return -HUGE_VAL;
  if (p == 1) return HUGE_VAL;
  if (p <= 0.5) return -t_upper_quantile(p, df);
  return t_upper_quantile(1.0 - p, df);
}

}  // namespace ormid::tails
