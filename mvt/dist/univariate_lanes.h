// Lane-wise normal_cdf and normal_quantile over a vector of doubles V (a
// GCC vector type): every lane performs the scalar function's operations in
// the same order (Horner's rule, the divisions, the comparisons), and exp,
// log and sqrt are the scalar libm calls made lane by lane, so each lane's
// value is the scalar function's value to the bit. Lanes in the rarely
// taken branches (|z| at or beyond 10/sqrt(2) or not a number; the far tail
// of the quantile and p outside (0, 1)) are computed by the scalar
// functions themselves.
//
// Everything here has internal linkage on purpose: each kernel translation
// unit compiles its own copy for its own instruction set, and no copy built
// for a wider set can be picked by the linker for baseline code.
#ifndef ORMID_MVT_DIST_UNIVARIATE_LANES_H
#define ORMID_MVT_DIST_UNIVARIATE_LANES_H

#include <math.h>

#include "mvt/dist/univariate.h"
#include "mvt/dist/univariate_coefficients.h"

namespace ormid {
namespace {

template <class V>
constexpr int lane_count() {
  return static_cast<int>(sizeof(V) / sizeof(double));
}

template <class V>
inline V splat(double x) {
  V v;
  for (int l = 0; l < lane_count<V>(); ++l) v[l] = x;
  return v;
}

// m ? a : b lane by lane, m being the all-ones or all-zeros mask of a
// vector comparison.
template <class V, class M>
inline V select(M m, V a, V b) {
  return (V)((m & (M)a) | (~m & (M)b));
}

template <class M>
inline bool any_lane(M m) {
  for (int l = 0; l < static_cast<int>(sizeof(M) / sizeof(m[0])); ++l)
    if (m[l]) return true;
  return false;
}

template <int Degree, class V>
inline V horner_lanes(const double (&c)[Degree + 1], V x) {
  V s = splat<V>(c[Degree]);
  for (int i = Degree - 1; i >= 0; --i) s = s * x + splat<V>(c[i]);
  return s;
}

template <class V>
V normal_cdf_lanes(V z) {
  using namespace univariate_coefficients;
  const V zabs = select(z >= splat<V>(0.0), z, -z);
  const auto regular = zabs < splat<V>(7.071067811865475);
  const V arg = -(zabs * zabs) / splat<V>(2.0);
  V expntl;
  for (int l = 0; l < lane_count<V>(); ++l) expntl[l] = exp(arg[l]);
  V p = (expntl * horner_lanes<6>(kTailNum, zabs)) / horner_lanes<7>(kTailDen, zabs);
  p = select(z > splat<V>(0.0), splat<V>(1.0) - p, p);
  if (any_lane(~regular))
    for (int l = 0; l < lane_count<V>(); ++l)
      if (!regular[l]) p[l] = normal_cdf(z[l]);
  return p;
}

template <class V>
V normal_quantile_lanes(V p) {
  using namespace univariate_coefficients;
  const V q = (splat<V>(2.0) * p - splat<V>(1.0)) / splat<V>(2.0);
  const V qabs = select(q < splat<V>(0.0), -q, q);
  const auto central = qabs <= splat<V>(0.425);
  V result = splat<V>(0.0);
  if (any_lane(central)) {
    const V r = splat<V>(0.180625) - q * q;
    result = (q * horner_lanes<7>(kQuantA, r)) / horner_lanes<7>(kQuantB, r);
  }
  if (!any_lane(~central)) return result;
  // Tail lanes: r = sqrt(-log(min(p, 1 - p))); the intermediate tail
  // (r <= 5) is evaluated here, everything else by the scalar function.
  const V other = splat<V>(1.0) - p;
  const V small = select(p <= other, p, other);
  V r = splat<V>(1.6);
  bool scalar_lane[lane_count<V>()] = {};
  bool scalar_lanes = false;
  for (int l = 0; l < lane_count<V>(); ++l) {
    if (central[l]) continue;
    if (small[l] > 0) r[l] = sqrt(-log(small[l]));
    if (!(small[l] > 0 && r[l] <= 5)) {
      r[l] = 1.6;
      scalar_lane[l] = true;
      scalar_lanes = true;
    }
  }
  r = r - splat<V>(1.6);
  V tail = horner_lanes<7>(kQuantC, r) / horner_lanes<7>(kQuantD, r);
  tail = select(q < splat<V>(0.0), -tail, tail);
  result = select(central, result, tail);
  if (scalar_lanes)
    for (int l = 0; l < lane_count<V>(); ++l)
      if (scalar_lane[l]) result[l] = normal_quantile(p[l]);
  return result;
}

}  // namespace
}  // namespace ormid

#endif
