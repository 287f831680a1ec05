#include "mvt/tails/bivariate_tails.h"

#include <float.h>
#include <math.h>

#include "mvt/tails/normal_tail.h"
#include "mvt/tails/student_t.h"

namespace ormid::tails {
namespace {

constexpr double kNormalDegrees = 1e12;  // as in student_t.cpp
constexpr int kCapacity = 1000;           // adaptive intervals
constexpr double kTarget = 2e-15;        // relative target of the quadrature

// 15-point Kronrod rule and its embedded 7-point Gauss rule on [-1, 1].
constexpr double kXgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                            0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                            0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                            0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
constexpr double kWgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                           0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// The problem with X the outer variable: P(a0 < X < b0, a1 < Y < b1).
struct Problem {
  double a0, b0, a1, b1, rho, df;  // df 0: normal
  TDegrees outer_t, inner_t;       // df and df + 1, for t
  double s;                        // sqrt(1 - rho^2)
  double anchor;                   // log scale of the integrand
  bool rescale;                    // an integrand value far above the anchor was seen
  double highest;
};

// log of the integrand in u = asinh(x): density of X times the conditional
// probability of Y's interval, times dx/du.
double log_integrand(const Problem& p, double u) {
  const double x = sinh(u);
  if (fabs(x) == HUGE_VAL) return -HUGE_VAL;
  const double lx = p.df == 0 ? log_normal_density(x) : log_t_density(x, p.outer_t);
  double inner;
  if (p.df == 0) {
    inner = normal_interval((p.a1 - p.rho * x) / p.s, (p.b1 - p.rho * x) / p.s);
  } else {
    const double ax = fabs(x);
    const double sigma = ax > 1e150 ? p.s * ax / sqrt(p.df + 1)
                                    : p.s * sqrt((p.df + x * x) / (p.df + 1));
    inner = t_interval((p.a1 - p.rho * x) / sigma, (p.b1 - p.rho * x) / sigma, p.inner_t);
  }
  const double log_cosh = fabs(u) + log1p(exp(-2 * fabs(u))) - M_LN2;
  return lx + log(inner) + log_cosh;
}

double integrand(Problem& p, double u) {
  const double l = log_integrand(p, u);
  if (l > p.highest) p.highest = l;
  if (l - p.anchor > 600) p.rescale = true;
  return l == -HUGE_VAL ? 0.0 : exp(l - p.anchor);
}

struct Piece {
  double lo, hi, value, error;
};

void kronrod(Problem& p, Piece& piece) {
  const double mid = 0.5 * (piece.lo + piece.hi), half = 0.5 * (piece.hi - piece.lo);
  const double centre = integrand(p, mid);
  double k = centre * kWgk[7], g = centre * kWg[3];
  for (int j = 0; j < 7; ++j) {
    const double f = integrand(p, mid - half * kXgk[j]) + integrand(p, mid + half * kXgk[j]);
    k += kWgk[j] * f;
    if (j % 2 == 1) g += kWg[j / 2] * f;
  }
  piece.value = k * half;
  piece.error = fabs((k - g) * half);
}

void sort(double* v, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && v[j - 1] > v[j]; --j) {
      const double t = v[j];
      v[j] = v[j - 1];
      v[j - 1] = t;
    }
}

// Integral of exp(log_integrand - anchor) over [lo, hi] (in u), started on
// the given cut points, refined where the error is largest.
double adapt(Problem& p, const double* cuts, int ncuts, double* error) {
  static_assert(kCapacity >= 256, "room for the initial pieces");
  Piece pieces[kCapacity];
  int n = 0;
  for (int i = 0; i + 1 < ncuts && n < kCapacity; ++i) {
    if (!(cuts[i + 1] > cuts[i])) continue;
    pieces[n].lo = cuts[i];
    pieces[n].hi = cuts[i + 1];
    kronrod(p, pieces[n]);
    ++n;
  }
  for (;;) {
    double total = 0, err = 0;
    int worst = 0;
    for (int i = 0; i < n; ++i) {
      total += pieces[i].value;
      err += pieces[i].error;
      if (pieces[i].error > pieces[worst].error) worst = i;
    }
    if (p.rescale || err <= kTarget * total || n == kCapacity || n == 0) {
      *error = err;
      return total;
    }
    Piece& w = pieces[worst];
    const double mid = 0.5 * (w.lo + w.hi);
    if (!(mid > w.lo && mid < w.hi)) {  // no room left to split
      w.error = 0;
      continue;
    }
    pieces[n].lo = mid;
    pieces[n].hi = w.hi;
    w.hi = mid;
    kronrod(p, w);
    kronrod(p, pieces[n]);
    ++n;
  }
}

// Adds the point x where the integrand's mass can sit and a geometric
// ladder of neighbours (spacing growing fourfold) out to the ends of the
// range, so that no Kronrod rule steps over a peak, or the tail of a peak,
// narrower than its piece.
int add_ladder(double* cuts, int n, int capacity, double x, double lo, double hi) {
  if (!(x > -HUGE_VAL && x < HUGE_VAL)) return n;
  const double u = asinh(x);
  if (!(u >= lo && u <= hi) || n >= capacity) return n;
  cuts[n++] = u;
  // Width of a normal-like peak at x, in u: 1 / (1 + |x|) in x.
  const double width = 1.0 / ((1 + fabs(x)) * cosh(u));
  for (double d = width / 1024; n + 2 <= capacity; d *= 4) {
    const bool below = u - d > lo, above = u + d < hi;
    if (!below && !above) break;
    if (below) cuts[n++] = u - d;
    if (above) cuts[n++] = u + d;
  }
  return n;
}

TailProbability integrate(Problem& p) {
  const double lo = p.a0 == -HUGE_VAL ? -asinh(DBL_MAX) : asinh(p.a0);
  const double hi = p.b0 == HUGE_VAL ? asinh(DBL_MAX) : asinh(p.b0);
  constexpr int kCuts = 256;
  double cuts[kCuts];
  int n = 0;
  cuts[n++] = lo;
  cuts[n++] = hi;
  const double finite_a0 = p.a0 == -HUGE_VAL ? 0 : p.a0, finite_b0 = p.b0 == HUGE_VAL ? 0 : p.b0;
  const double points[7] = {finite_a0, finite_b0, 0.0,
                            p.a1 == -HUGE_VAL ? 0 : p.rho * p.a1,
                            p.b1 == HUGE_VAL ? 0 : p.rho * p.b1,
                            p.a1 == -HUGE_VAL || p.rho == 0 ? 0 : p.a1 / p.rho,
                            p.b1 == HUGE_VAL || p.rho == 0 ? 0 : p.b1 / p.rho};
  for (int i = 0; i < 7; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || points[j] == points[i];
    if (!seen) n = add_ladder(cuts, n, kCuts, points[i], lo, hi);
  }
  sort(cuts, n);
  // Cuts closer than a peak could be narrow are merged.
  // The ends of the range are always kept: a cut dropped there would cut
  // off the mass next to a limit.
  int kept = 1;
  for (int i = 1; i < n; ++i)
    if (cuts[i] - cuts[kept - 1] > 1e-12 * (1 + fabs(cuts[i]))) cuts[kept++] = cuts[i];
  if (kept > 1) cuts[kept - 1] = hi;
  else cuts[kept++] = hi;
  n = kept;
  p.anchor = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const double l = log_integrand(p, cuts[i]);
    if (l > p.anchor) p.anchor = l;
  }
  if (p.anchor == -HUGE_VAL) p.anchor = 0;
  double error = 0, total = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    p.rescale = false;
    p.highest = -HUGE_VAL;
    total = adapt(p, cuts, n, &error);
    if (!p.rescale) break;
    p.anchor = p.highest;  // a peak the cut points missed: scale to it and redo
  }
  TailProbability out;
  out.value = exp(p.anchor + log(total));
  if (!(total > 0)) out.value = 0;
  // The quadrature's own estimate, and the rounding of the tail functions
  // that it cannot see.
  const double rounding = 1e-13 + 2 * t_relative_accuracy(p.df == 0 ? HUGE_VAL : p.df + 1);
  out.error = exp(p.anchor + log(error)) + rounding * out.value;
  if (out.value > 1) out.value = 1;
  return out;
}

double interval(double a, double b, double df) {
  return df == 0 ? normal_interval(a, b) : t_interval(a, b, df);
}

}  // namespace

TailProbability bivariate_rectangle(const double lower[2], const double upper[2], double rho,
                                    double df) {
  TailProbability out{0.0, 0.0};
  double a[2] = {lower[0], lower[1]}, b[2] = {upper[0], upper[1]};
  for (int k = 0; k < 2; ++k)
    if (!(a[k] < b[k])) return out;
  if (!(df <= kNormalDegrees)) df = 0;
  // Integrate over the variable whose interval is less probable, so that
  // the mass sits near its own limits.
  const double p0 = interval(a[0], b[0], df), p1 = interval(a[1], b[1], df);
  const int outer = p0 <= p1 ? 0 : 1, inner = 1 - outer;
  if (rho == 0 || p0 == 0 || p1 == 0) {
    out.value = p0 * p1;
    out.error = 2 * t_relative_accuracy(df == 0 ? HUGE_VAL : df) * out.value;
    return out;
  }
  if (fabs(rho) == 1) {
    // Y = rho X: the interval of X that keeps both inside.
    const double lo2 = rho > 0 ? a[1] : -b[1], hi2 = rho > 0 ? b[1] : -a[1];
    out.value = interval(fmax(a[0], lo2), fmin(b[0], hi2), df);
    out.error = t_relative_accuracy(df == 0 ? HUGE_VAL : df) * out.value;
    return out;
  }
  Problem p;
  p.a0 = a[outer];
  p.b0 = b[outer];
  p.a1 = a[inner];
  p.b1 = b[inner];
  p.rho = rho;
  p.df = df;
  p.s = sqrt((1 - rho) * (1 + rho));
  if (df != 0) {
    p.outer_t = t_degrees(df);
    p.inner_t = t_degrees(df + 1);
  }
  out = integrate(p);
  // Never above either marginal.
  const double cap = fmin(p0, p1);
  if (out.value > cap) out.value = cap;
  return out;
}

}  // namespace ormid::tails
