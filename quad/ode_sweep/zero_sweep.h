// Zeros of a solution of A(x) v'' + B(x) v = 0 (A and B polynomials of low
// degree), found one after the other: from each zero the next one is the
// root of the Taylor series of v there, whose coefficients follow from the
// equation by a short recurrence. Each step costs a fixed number of
// operations, so n zeros cost O(n). The positions are carried as hi + lo,
// so that the rounding of thousands of steps does not accumulate into the
// nodes; the slope v' is carried from zero to zero, and only ratios of the
// slopes matter to the weights.
#ifndef ORMID_QUAD_ODE_SWEEP_ZERO_SWEEP_H
#define ORMID_QUAD_ODE_SWEEP_ZERO_SWEEP_H

#include <math.h>

#include "quad/ode_sweep/double_double.h"

namespace ormid::quad::sweep {

// A(x) v'' + B(x) v = 0 on (left_end, right_end), the ends being the
// singular points of the equation (zeros of A) or infinite.
struct Equation {
  double a[5];  // A(x) = a[0] + a[1] x + ... + a[4] x^4
  double b[3];  // B(x) = b[0] + b[1] x + b[2] x^2
  double left_end;
  double right_end;
};

// Longest Taylor series allowed: steps towards a singular end converge
// geometrically, with a ratio that approaches 1 only for the zero next to
// an end whose parameter is close to -1.
constexpr int kMaxTerms = 700;

// The series is cut where the remaining terms (with their derivative) fall
// below this fraction of the largest, far below what they add to the sums.
constexpr double kTailTolerance = 1e-18;

namespace detail {


// Coefficients of p(x0 + s t) in powers of t, for p of degree <= 4.
inline void shift_scale(const double* p, int degree, double x0, double s, double* q) {
  double pp[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i <= degree; ++i) pp[i] = p[i];
  q[0] = pp[0] + x0 * (pp[1] + x0 * (pp[2] + x0 * (pp[3] + x0 * pp[4])));
  q[1] = pp[1] + x0 * (2 * pp[2] + x0 * (3 * pp[3] + x0 * (4 * pp[4])));
  q[2] = pp[2] + x0 * (3 * pp[3] + x0 * (6 * pp[4]));
  q[3] = pp[3] + x0 * (4 * pp[4]);
  q[4] = pp[4];
  double sk = s;
  for (int i = 1; i <= 4; ++i, sk *= s) q[i] *= sk;
}

// Taylor coefficients c[0 .. *terms-1] in t of v(x0 + s t), given c[0] and
// c[1]; enough of them that the tail is negligible (with its derivative)
// for |t| <= reach. False when kMaxTerms do not suffice.
template <int DegA>
bool expand(const Equation& e, double x0, double s, double reach, double* cc, int* terms) {
  double al[5], be[5];
  shift_scale(e.a, DegA, x0, s, al);
  shift_scale(e.b, 2, x0, s, be);
  const double s2 = s * s;
  be[0] *= s2;
  be[1] *= s2;
  be[2] *= s2;
  const double minus_a0 = -al[0];
  // cc[0], cc[1] are zeros standing for c[-2], c[-1].
  double* c = cc + 2;
  double big = fabs(c[0]);
  if (fabs(c[1]) * reach > big) big = fabs(c[1]) * reach;
  double rk = reach;
  int quiet = 0;
  for (int k = 0; k + 2 < kMaxTerms; ++k) {
    const double kk = k;
    // The newest coefficient enters last, so that the chain from one
    // coefficient to the next is one product, one sum and the division.
    double sum = be[2] * c[k - 2] + be[1] * c[k - 1];
    if (DegA >= 4) sum += al[4] * ((kk - 2) * (kk - 3)) * c[k - 2];
    if (DegA >= 3) sum += al[3] * ((kk - 1) * (kk - 2)) * c[k - 1];
    if (DegA >= 2) sum += (al[2] * (kk * (kk - 1)) + be[0]) * c[k];
    if (DegA < 2) sum += be[0] * c[k];
    if (DegA >= 1) sum += al[1] * ((kk + 1) * kk) * c[k + 1];
    // Divided, not multiplied by a rounded reciprocal: that rounding would
    // be the same at every step and bias the slopes along the sweep.
    const double next = sum / (minus_a0 * ((kk + 2) * (kk + 1)));
    c[k + 2] = next;
    rk *= reach;
    const double term = fabs(next) * rk * reach * (kk + 2);
    if (term > big) {
      big = term;
      quiet = 0;
    } else if (term <= kTailTolerance * big) {
      if (++quiet == 3) {
        *terms = k + 3;
        return true;
      }
    } else {
      quiet = 0;
    }
    if (!(term < 1e300)) return false;
  }
  return false;
}

struct Derivatives {
  double d0, d1, d2, d3;  // T, T', T'', T'''
};

inline Derivatives evaluate(const double* c, int terms, double t) {
  double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  for (int j = terms - 1; j >= 0; --j) {
    d3 = d3 * t + d2;
    d2 = d2 * t + d1;
    d1 = d1 * t + d0;
    d0 = d0 * t + c[j];
  }
  return {d0, d1, 2 * d2, 6 * d3};
}

// Three Newton steps on the cubic model of T about t, from the step
// *delta: its root is good to the fourth power of the step, and the slope
// at the root to the third. True, with the root and its slope, when the
// step settles within 1e-6 t; *delta is the refined step either way.
inline bool cubic_finish(const Derivatives& d, double t, double* delta, double* root,
                         double* slope) {
  double h = *delta;
  for (int j = 0; j < 3; ++j) {
    const double f = d.d0 + h * (d.d1 + h * (0.5 * d.d2 + h * (d.d3 / 6)));
    const double g = d.d1 + h * (d.d2 + h * (0.5 * d.d3));
    h -= f / g;
  }
  *delta = h;
  if (!(fabs(h) <= 1e-6 * t)) return false;
  *root = t + h;
  *slope = d.d1 + h * (d.d2 + h * (0.5 * d.d3));
  return true;
}

// The root of the local series nearest to t0 in (t_min, t_max); the slope
// dT/dt there in *slope. False when the iteration leaves the range or does
// not settle.
template <int DegA>
bool local_root(const Equation& e, double x0, double s, double t0, double t_min, double t_max,
                double margin, double* cc, double* root, double* slope, int* terms_out) {
  double reach = margin * t0;
  if (reach > t_max) reach = t_max;
  int terms = 0;
  if (!expand<DegA>(e, x0, s, reach, cc, &terms)) return false;
  const double* c = cc + 2;
  double t = t0;
  for (int iter = 0; iter < 60; ++iter) {
    if (t > reach) {
      reach = 1.15 * t < t_max ? 1.15 * t : t_max;
      if (!expand<DegA>(e, x0, s, reach, cc, &terms)) return false;
    }
    const Derivatives d = evaluate(c, terms, t);
    if (!(d.d1 != 0) || !(fabs(d.d1) < 1e300)) return false;
    double delta = -d.d0 / d.d1;
    if (fabs(delta) < 0.01 * t) {
      if (cubic_finish(d, t, &delta, root, slope)) {
        *terms_out = terms;
        return *root > t_min && *root < t_max;
      }
    }
    double next = t + delta;
    if (next <= t_min) next = 0.5 * (t + t_min);
    if (next >= t_max) next = 0.5 * (t + t_max);
    if (!(next == next)) return false;
    t = next;
  }
  return false;
}

// The root of the local series in (0, 1] where T changes sign from
// sign_low (the sign of T just above t = 0) to the other: bisection
// safeguards Newton's steps, and the cubic finish.
template <int DegA>
bool bracketed_root(const Derivatives& at_one, const double* c, int terms, double sign_low,
                    double* root, double* slope) {
  double lo = 0.0, hi = 1.0;
  double t = c[0] != 0 ? c[0] / (c[0] - at_one.d0) : 0.5;
  if (!(t > 0 && t < 1)) t = 0.5;
  for (int iter = 0; iter < 200; ++iter) {
    const Derivatives d = evaluate(c, terms, t);
    if ((d.d0 < 0) == (sign_low < 0))
      lo = t;
    else
      hi = t;
    double delta = d.d1 != 0 ? -d.d0 / d.d1 : HUGE_VAL;
    if (fabs(delta) < 0.01 * t) {
      if (cubic_finish(d, t, &delta, root, slope)) {
        return *root > 0 && *root <= 1.0 + 1e-9;
      }
    }
    double next = t + delta;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    t = next;
  }
  return false;
}

inline double frequency_squared(const Equation& e, double x) {
  const double a = e.a[0] + x * (e.a[1] + x * (e.a[2] + x * (e.a[3] + x * e.a[4])));
  const double b = e.b[0] + x * (e.b[1] + x * e.b[2]);
  return b / a;
}

// Local half-period estimate pi / sqrt(Q) at the middle of the step.
inline double wkb_step(const Equation& e, double x, int dir, double guess) {
  double h = guess;
  if (!(h > 0)) {
    const double q = frequency_squared(e, x);
    if (!(q > 0)) return 0.0;
    h = M_PI / sqrt(q);
  }
  for (int j = 0; j < 3; ++j) {
    const double q = frequency_squared(e, x + dir * 0.5 * h);
    if (!(q > 0)) break;
    h = M_PI / sqrt(q);
  }
  return h;
}

}  // namespace detail

// Whether each step takes the slope from a second series halfway to the
// zero (about 1.6 times the work, a third of the rounding in the weights):
// so for the beta and gamma families, while the Hermite sweep, whose
// weights are within 1e-14 in the bulk without it, keeps its speed.
template <int DegA>
constexpr bool kHalfSteps = DegA >= 2;

// Walks from x0, where v = v0 and v' = d0, in direction dir (+1 or -1), and
// hands the next `count` zeros to emit(index, position, slope) in the order
// met (slope = v' there, to one common factor). The start may itself be a
// zero (v0 = 0) or not. A Taylor series converges only within the distance
// to the nearest singular point, so where the next zero is not clearly
// inside that distance (close to an end of the interval, or before the
// oscillation sets in) the walk advances by half of it at a time and looks
// for a change of sign. False when a step fails (the caller then uses
// another method).
template <int DegA, class Emit>
bool sweep_zeros(const Equation& e, Sum2 x0, double v0, double d0, int dir, int count,
                 Emit&& emit) {
  double cc[kMaxTerms + 2];
  cc[0] = cc[1] = 0;
  const double* c = cc + 2;
  Sum2 x = x0;
  double v = v0, d = d0;
  double h1 = 0, h2 = 0, h3 = 0;  // the last spacings between zeros, newest first
  int spacings = 0;                // how many of them are known
  bool have_zero = v0 == 0;        // whether last_zero is one
  double last_zero = x0.hi;
  int found = 0;
  bool careful = false;  // walk in short stretches up to the next zero
  // x has just been placed on the next zero, where the slope is d_zero:
  // the spacings move up, the zero is handed out, the walk goes on from it.
  auto at_zero = [&](double d_zero) {
    if (have_zero) {
      h3 = h2;
      h2 = h1;
      h1 = fabs(x.hi - last_zero);
      ++spacings;
    }
    have_zero = true;
    last_zero = x.hi;
    v = 0;
    d = d_zero;
    emit(found, x, d);
    ++found;
    careful = false;
  };
  for (long steps = 0; found < count; ++steps) {
    if (steps > 4L * count + 100000) return false;
    const double radius = fmin(x.hi - e.left_end, e.right_end - x.hi);
    // The local half period, from the phase of (v, v') when not at a zero.
    auto half_period = [&]() {
      double h = 0.0;
      if (v != 0) {
        const double q = detail::frequency_squared(e, x.hi);
        if (q > 0) {
          const double omega = sqrt(q);
          double r = -atan2(v * omega, dir * d);
          while (r <= 1e-9) r += M_PI;
          h = detail::wkb_step(e, x.hi, dir, 2 * r / omega) * (r / M_PI);
        }
      } else {
        h = detail::wkb_step(e, x.hi, dir, spacings > 0 ? h1 : 0.0);
      }
      return h > 0 ? h : HUGE_VAL;
    };
    double guess = HUGE_VAL, wkb = HUGE_VAL;
    bool smooth = false;
    if (v == 0 && spacings >= 3) {
      // Smooth spacings: the cubic through the last four zeros.
      guess = 3 * h1 - 3 * h2 + h3;
      smooth = guess > 0.8 * h1 && guess < 1.25 * h1;
      if (!smooth) guess = 2 * h1 - h2;
      if (!(guess > 0.5 * h1 && guess < 2 * h1)) guess = h1;
    } else {
      guess = wkb = half_period();
    }
    double root = 0, slope = 0, s = 0, scale = 0;
    int terms = 0;
    bool ok = false;
    if (guess < 0.6 * radius && !careful) {
      for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        if (attempt == 1) {
          if (wkb == HUGE_VAL) wkb = half_period();
          if (guess == wkb || !(wkb < 0.6 * radius)) break;
          guess = wkb;
          smooth = false;
        }
        const double t_max = fmin(4.0, 0.9 * radius / guess);
        const double t0 = fmin(1.0, 0.8 * t_max);
        s = dir * guess;
        scale = fmax(fabs(v), fabs(s * d));
        if (!(scale > 0) || !(scale < 1e300)) return false;
        cc[2] = v / scale;
        cc[3] = s * d / scale;
        const double t_min = v == 0 ? 0.1 : 0.0;
        // A guess from smooth spacings is close: a short series reaches it.
        ok = detail::local_root<DegA>(e, x.hi, s, t0, t_min, t_max, smooth ? 1.02 : 1.15, cc,
                                      &root, &slope, &terms);
        // A zero was skipped when the slope keeps its sign.
        if (ok && v == 0 && !((slope * scale / s < 0) != (d < 0))) ok = false;
      }
      if (!ok) {
        // Newton's method found no zero from these guesses (where the
        // spacing changes fast): walk to the next zero in short stretches.
        careful = true;
        continue;
      }
      if (kHalfSteps<DegA>) {
        // The slope at the zero again, from a second series halfway there:
        // over half a period its terms cancel far less than over a whole
        // one, and the slope's rounding is what the weights gather along
        // the sweep. The zero itself gets a last Newton step from it.
        const double tm = 0.5 * root;
        const detail::Derivatives mid = detail::evaluate(c, terms, tm);
        const Sum2 xm = add(x, s * tm);
        const double vm = mid.d0 * scale, dm = mid.d1 * scale / s;
        const double s2 = s * (root - tm);
        const double scale2 = fmax(fabs(vm), fabs(s2 * dm));
        if (!(scale2 > 0) || !(scale2 < 1e300)) return false;
        cc[2] = vm / scale2;
        cc[3] = s2 * dm / scale2;
        int terms2 = 0;
        if (!detail::expand<DegA>(e, xm.hi, s2, 1.02, cc, &terms2)) return false;
        const detail::Derivatives end = detail::evaluate(c, terms2, 1.0);
        const double delta = -end.d0 / end.d1;
        if (!(fabs(delta) < 1e-6)) return false;
        const double d_end = (end.d1 + end.d2 * delta) * scale2 / s2;
        if (!(fabs(d_end) > 0) || !(fabs(d_end) < 1e300)) return false;
        x = add(xm, s2 * (1 + delta));
        if (!(x.hi > e.left_end && x.hi < e.right_end)) return false;
        at_zero(d_end);
        continue;
      }
    } else {
      // Where v grows or decays exponentially, steps over which it changes
      // by at most e^4: over longer ones the other solution, which the
      // rounding always brings in, takes over the series' coefficients.
      double stretch = 0.5 * radius;
      if (careful) {
        // At most one zero in a stretch: a quarter of the spacing or of the
        // local period.
        const double period = spacings > 0 ? h1 : wkb;
        if (period < HUGE_VAL && 0.25 * period < stretch) stretch = 0.25 * period;
      }
      if (!(stretch < HUGE_VAL)) return false;
      const double q = detail::frequency_squared(e, x.hi);
      if (q < 0 && stretch * sqrt(-q) > 4.0) stretch = 4.0 / sqrt(-q);
      s = dir * stretch;
      scale = fmax(fabs(v), fabs(s * d));
      if (!(scale > 0) || !(scale < 1e300)) return false;
      cc[2] = v / scale;
      cc[3] = s * d / scale;
      int terms = 0;
      if (!detail::expand<DegA>(e, x.hi, s, 1.0, cc, &terms)) return false;
      const detail::Derivatives end = detail::evaluate(c, terms, 1.0);
      const double sign_low = v != 0 ? v : s * d;
      if (end.d0 != 0 && (end.d0 < 0) == (sign_low < 0)) {
        // No zero in this stretch: move on to its end.
        x = add(x, s);
        v = end.d0 * scale;
        d = end.d1 * scale / s;
        if (found == 0) {
          // Before the first zero (where a large parameter makes v grow
          // like a high power) the scale is free: no slope has been handed
          // out yet.
          const double size = fabs(v) + fabs(d * s);
          if (size > 0 && size < HUGE_VAL) {
            v /= size;
            d /= size;
          }
        }
        if (!(fabs(v) < 1e300 && fabs(d) < 1e300)) return false;
        if (fabs(v) < 1e-300 && fabs(d) < 1e-300) return false;
        continue;
      }
      if (!detail::bracketed_root<DegA>(end, c, terms, sign_low, &root, &slope)) return false;
    }
    const double d_new = slope * scale / s;
    if (!(fabs(d_new) > 0) || !(fabs(d_new) < 1e300)) return false;
    x = add(x, s * root);
    if (!(x.hi > e.left_end && x.hi < e.right_end)) return false;
    at_zero(d_new);
  }
  return true;
}

}  // namespace ormid::quad::sweep

#endif
