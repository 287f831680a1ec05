// Lane-wise t_cdf, t_density_reciprocal and t_quantile over a pack of lanes
// (see mvt/dist/univariate_lanes.h), all lanes with the same degrees of
// freedom: every lane performs the scalar function's operations in its
// order, with atan, tan, pow, exp, log and sqrt called lane by lane from
// libm, so each lane's value is the scalar function's value to the bit.
// Lanes in the rare branches (t*t infinite or not a number; q outside
// (0, 1) or in the far tail) are computed by the scalar functions.
//
// Internal linkage throughout, for the reason given in univariate_lanes.h.
#ifndef ORMID_MVT_CLASSIC_T_FUNCTION_LANES_H
#define ORMID_MVT_CLASSIC_T_FUNCTION_LANES_H

#include <math.h>

#include "mvt/classic/t_functions.h"
#include "mvt/classic/t_lane_row.h"
#include "mvt/classic/t_tail_quantile.h"
#include "mvt/dist/univariate_lanes.h"

namespace ormid::classic {
namespace {

constexpr double kLanePi = 3.141592653589793;

template <class P, class F>
inline P per_lane(const P& x, F f) {
  P r;
  for (int l = 0; l < P::kLanes; ++l) r.set(l, f(x[l]));
  return r;
}

// t_cdf(nu, t) for every lane; nu >= 1.
template <class P>
P t_cdf_lanes(int nu, const P& t) {
  const P tt = t * t;
  const auto regular = tt < splat<P>(INFINITY);
  P r;
  if (nu == 1) {
    const P at = per_lane(t, [](double x) { return atan(x); });
    r = ((at * splat<P>(2.0)) / splat<P>(kLanePi) + splat<P>(1.0)) / splat<P>(2.0);
  } else if (nu == 2) {
    const P root = per_lane(tt + splat<P>(2.0), [](double x) { return sqrt(x); });
    r = (t / root + splat<P>(1.0)) / splat<P>(2.0);
  } else {
    const P cssthe = splat<P>(1.0) / (tt / splat<P>(nu) + splat<P>(1.0));
    P polyn = splat<P>(1.0);
    for (int j = nu - 2; j >= 2; j -= 2)
      polyn = ((splat<P>(j - 1) * cssthe) * polyn) / splat<P>(j) + splat<P>(1.0);
    if (nu % 2 == 1) {
      const P ts = t / splat<P>(sqrt(static_cast<double>(nu)));
      const P at = per_lane(ts, [](double x) { return atan(x); });
      r = (((at + (ts * cssthe) * polyn) * splat<P>(2.0)) / splat<P>(kLanePi) + splat<P>(1.0)) /
          splat<P>(2.0);
    } else {
      const P root = per_lane(splat<P>(nu) + tt, [](double x) { return sqrt(x); });
      r = ((t / root) * polyn + splat<P>(1.0)) / splat<P>(2.0);
    }
    r = select(r > splat<P>(0.0), r, splat<P>(0.0));
  }
  if (any_lane(~regular))
    for (int l = 0; l < P::kLanes; ++l)
      if (!regular[l]) r.set(l, t_cdf(nu, t[l]));
  return r;
}

// t_density_reciprocal(cache, row.nu, t) for every lane, the cache holding
// row.density_constant.
template <class P>
P t_density_reciprocal_lanes(const TLaneRow& row, const P& t) {
  const int nu = row.nu;
  if (nu == 1) return (t * t + splat<P>(1.0)) * splat<P>(kLanePi);
  if (nu == 2) {
    const P s = per_lane(t * t + splat<P>(2.0), [](double x) { return sqrt(x); });
    return s * (s * s);
  }
  const P tt = (t * t) / splat<P>(nu) + splat<P>(1.0);
  const double k = static_cast<double>(static_cast<int>((static_cast<long long>(nu) + 1) / 2));
  P r = splat<P>(row.density_constant) * per_lane(tt, [k](double x) { return pow(x, k); });
  if (nu % 2 == 0) r = per_lane(tt, [](double x) { return sqrt(x); }) * r;
  return r;
}

// t_quantile(cache, row.nu, q) for every lane. touched[l] is set where the
// scalar function would have used its density cache (with row.nu), so that
// a caller can leave the cache as the scalar calls would.
template <class P>
P t_quantile_lanes(const TLaneRow& row, const P& q, bool* touched) {
  using Mask = decltype(q < q);
  const int nu = row.nu;
  const double dnu = nu;
  const P one = splat<P>(1.0);
  const P two = splat<P>(2.0);
  const P half_line = splat<P>(0.5);
  const P tail = select(q < half_line, q, one - q);
  const Mask inside = (q > splat<P>(0.0)) & (q < one);
  Mask rare = ~inside;
  if (nu != 2) rare = rare | (tail < splat<P>(kFarTail));
  const bool any_rare = any_lane(rare);
  P t;
  for (int l = 0; l < P::kLanes; ++l) touched[l] = false;
  if (nu == 1) {
    const P arg = (((two * q) - one) * splat<P>(kLanePi)) / two;
    t = per_lane(arg, [](double x) { return tan(x); });
  } else if (nu == 2) {
    const P root = per_lane((two * q) * (one - q), [](double x) { return sqrt(x); });
    t = ((two * q) - one) / root;
  } else {
    // Rare lanes are carried at 1/2 (a regular value) and replaced below.
    const P qr = select(rare, half_line, q);
    const P p = select(two * qr >= one, (one - qr) * two, two * qr);
    const P x0 = splat<P>(row.d) * p;
    P y = per_lane(x0, [dnu](double x) { return pow(x, 2 / dnu); });
    const Mask tail_form = y > splat<P>(0.05000000074505806 + row.a);
    P result = y;
    if (any_lane(tail_form)) {
      // p / 2 lies in [1e-8, 1/2] here, where the classic normal quantile
      // is the normal quantile.
      const P x = normal_quantile_lanes(p / two);
      P yt = x * x;
      P c = splat<P>(row.c);
      if (nu < 5)
        c = (splat<P>(row.tail_small_nu) * (splat<P>(10.0) * x + splat<P>(6.0))) /
                splat<P>(100.0) + c;
      c = ((((((splat<P>(row.d) * x - splat<P>(100.0)) * x) / splat<P>(20.0) - splat<P>(7.0)) * x -
             splat<P>(2.0)) * x + splat<P>(row.b)) + c);
      yt = ((((((((splat<P>(4.0) * yt + splat<P>(63.0)) * yt) / splat<P>(10.0) + splat<P>(36.0)) *
                 yt + splat<P>(94.5)) / c - yt) - splat<P>(3.0)) / splat<P>(row.b)) + one);
      yt = yt * x;
      yt = (splat<P>(row.a) * yt) * yt;
      P grown;
      for (int l = 0; l < P::kLanes; ++l) {
        const double v = yt[l];
        grown.set(l, v > 0.0020000000949949026 ? exp(v) - 1 : (v / 2 + 1) * v);
      }
      result = select(tail_form, grown, result);
    }
    if (any_lane(~tail_form)) {
      const P yc =
          ((((one / ((((splat<P>(dnu + 6) / (splat<P>(dnu) * y)) - splat<P>(0.08900000154972076 * row.d)) -
                      splat<P>(0.8220000267028809)) *
                     splat<P>(3 * dnu + 6)) +
              splat<P>(row.h)) * y -
             one) * splat<P>(dnu + 1)) / splat<P>(dnu + 2)) +
          one / y;
      result = select(tail_form, result, yc);
    }
    P t0 = per_lane(splat<P>(dnu) * result, [](double x) { return sqrt(x); });
    t0 = select(one > two * qr, -t0, t0);
    // One second-order step, where t0 != 0.
    const P x = t0;
    const P dq = qr - t_cdf_lanes(nu, x);
    const P stepped =
        x + (two * dq) / (two / t_density_reciprocal_lanes(row, x) -
                          (dq * splat<P>(dnu + 1)) / (splat<P>(dnu) / x + x));
    const Mask moved = t0 != splat<P>(0.0);
    t = select(moved, stepped, t0);
    for (int l = 0; l < P::kLanes; ++l) touched[l] = moved[l] != 0;
  }
  if (any_rare) {
    TDensityCache cache{dnu, row.density_constant};
    for (int l = 0; l < P::kLanes; ++l) {
      if (!rare[l]) continue;
      t.set(l, t_quantile(cache, nu, q[l]));
      // Only the far tail uses the cache, and only for nu > 2.
      touched[l] = nu > 2 && inside[l];
    }
  }
  return t;
}

}  // namespace
}  // namespace ormid::classic

#endif
