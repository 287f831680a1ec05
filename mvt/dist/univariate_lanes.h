// Lane-wise normal_cdf and normal_quantile over a pack of lanes: every lane
// performs the scalar function's operations in the same order (Horner's
// rule, the divisions, the comparisons), and exp, log and sqrt are the
// scalar libm calls made lane by lane, so each lane's value is the scalar
// function's value to the bit. Lanes in the rarely taken branches (|z| at
// or beyond 10/sqrt(2) or not a number; the far tail of the quantile and p
// outside (0, 1)) are computed by the scalar functions themselves.
//
// A pack is K vectors of a GCC vector type V: K independent chains of
// operations, so that the latency of one is hidden behind the others.
//
// Everything here has internal linkage on purpose: each kernel translation
// unit compiles its own copy for its own instruction set, and no copy built
// for a wider set can be picked by the linker for baseline code.
#ifndef ORMID_MVT_DIST_UNIVARIATE_LANES_H
#define ORMID_MVT_DIST_UNIVARIATE_LANES_H

#include <math.h>
#include <stddef.h>

#include <utility>

#include "mvt/dist/univariate.h"
#include "mvt/dist/univariate_coefficients.h"

namespace ormid {
namespace {

template <class V, int K>
struct Pack {
  static constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(V{}[0]));
  static constexpr int kLanes = K * kWidth;
  V v[K];

  auto operator[](int l) const { return v[l / kWidth][l % kWidth]; }
  template <class T>
  void set(int l, T x) {
    v[l / kWidth][l % kWidth] = x;
  }
};

template <class V>
using MaskOf = decltype(V{} < V{});

#define ORMID_PACK_BINARY(op)                                       \
  template <class V, int K>                                         \
  inline Pack<V, K> operator op(const Pack<V, K>& a, const Pack<V, K>& b) { \
    Pack<V, K> r;                                                   \
    _Pragma("GCC unroll 16")                                        \
    for (int k = 0; k < K; ++k) r.v[k] = a.v[k] op b.v[k];          \
    return r;                                                       \
  }
ORMID_PACK_BINARY(+)
ORMID_PACK_BINARY(-)
ORMID_PACK_BINARY(*)
ORMID_PACK_BINARY(/)
ORMID_PACK_BINARY(&)
ORMID_PACK_BINARY(|)
#undef ORMID_PACK_BINARY

#define ORMID_PACK_COMPARE(op)                                                \
  template <class V, int K>                                                   \
  inline Pack<MaskOf<V>, K> operator op(const Pack<V, K>& a, const Pack<V, K>& b) { \
    Pack<MaskOf<V>, K> r;                                                     \
    _Pragma("GCC unroll 16")                                                  \
    for (int k = 0; k < K; ++k) r.v[k] = a.v[k] op b.v[k];                    \
    return r;                                                                 \
  }
ORMID_PACK_COMPARE(<)
ORMID_PACK_COMPARE(<=)
ORMID_PACK_COMPARE(>)
ORMID_PACK_COMPARE(>=)
ORMID_PACK_COMPARE(==)
ORMID_PACK_COMPARE(!=)
#undef ORMID_PACK_COMPARE

template <class V, int K>
inline Pack<V, K> operator-(const Pack<V, K>& a) {
  Pack<V, K> r;
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) r.v[k] = -a.v[k];
  return r;
}

template <class V, int K>
inline Pack<V, K> operator~(const Pack<V, K>& a) {
  Pack<V, K> r;
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) r.v[k] = ~a.v[k];
  return r;
}

template <class V, size_t... I>
inline V broadcast(double x, std::index_sequence<I...>) {
  return V{((void)I, x)...};
}

template <class P>
inline P splat(double x) {
  using V = decltype(P{}.v[0] + 0);
  const V b = broadcast<V>(x, std::make_index_sequence<P::kWidth>());
  P p;
#pragma GCC unroll 16
  for (int k = 0; k < static_cast<int>(sizeof(p.v) / sizeof(p.v[0])); ++k) p.v[k] = b;
  return p;
}

// m ? a : b lane by lane, m being the mask of a comparison.
template <class V, class M, int K>
inline Pack<V, K> select(const Pack<M, K>& m, const Pack<V, K>& a, const Pack<V, K>& b) {
  Pack<V, K> r;
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) r.v[k] = (V)((m.v[k] & (M)a.v[k]) | (~m.v[k] & (M)b.v[k]));
  return r;
}

template <class M, int K>
inline bool any_lane(const Pack<M, K>& m) {
  M acc = m.v[0];
#pragma GCC unroll 16
  for (int k = 1; k < K; ++k) acc = acc | m.v[k];
  for (int l = 0; l < Pack<M, K>::kWidth; ++l)
    if (acc[l]) return true;
  return false;
}

template <int Degree, class P>
inline P horner_lanes(const double (&c)[Degree + 1], const P& x) {
  P s = splat<P>(c[Degree]);
#pragma GCC unroll 8
  for (int i = Degree - 1; i >= 0; --i) s = s * x + splat<P>(c[i]);
  return s;
}

template <class P>
P normal_cdf_lanes(const P& z) {
  using namespace univariate_coefficients;
  const P zabs = select(z >= splat<P>(0.0), z, -z);
  const auto regular = zabs < splat<P>(7.071067811865475);
  const P arg = -(zabs * zabs) / splat<P>(2.0);
  // The polynomials first: their chains of operations then run while the
  // exponentials are computed.
  const P num = horner_lanes<6>(kTailNum, zabs);
  const P den = horner_lanes<7>(kTailDen, zabs);
  P expntl;
  for (int l = 0; l < P::kLanes; ++l) expntl.set(l, exp(arg[l]));
  P p = (expntl * num) / den;
  p = select(z > splat<P>(0.0), splat<P>(1.0) - p, p);
  if (any_lane(~regular))
    for (int l = 0; l < P::kLanes; ++l)
      if (!regular[l]) p.set(l, normal_cdf(z[l]));
  return p;
}

template <class P>
P normal_quantile_lanes(const P& p) {
  using namespace univariate_coefficients;
  const P q = (splat<P>(2.0) * p - splat<P>(1.0)) / splat<P>(2.0);
  const P qabs = select(q < splat<P>(0.0), -q, q);
  const auto central = qabs <= splat<P>(0.425);
  P result = splat<P>(0.0);
  if (any_lane(central)) {
    const P r = splat<P>(0.180625) - q * q;
    result = (q * horner_lanes<7>(kQuantA, r)) / horner_lanes<7>(kQuantB, r);
  }
  if (!any_lane(~central)) return result;
  // Tail lanes: r = sqrt(-log(min(p, 1 - p))); the intermediate tail
  // (r <= 5) is evaluated here, everything else by the scalar function.
  const P other = splat<P>(1.0) - p;
  const P small = select(p <= other, p, other);
  P r = splat<P>(1.6);
  bool scalar_lane[P::kLanes] = {};
  bool scalar_lanes = false;
  for (int l = 0; l < P::kLanes; ++l) {
    if (central[l]) continue;
    const double s = small[l];
    const double t = s > 0 ? sqrt(-log(s)) : 0.0;
    if (s > 0 && t <= 5) {
      r.set(l, t);
    } else {
      scalar_lane[l] = true;
      scalar_lanes = true;
    }
  }
  r = r - splat<P>(1.6);
  P tail = horner_lanes<7>(kQuantC, r) / horner_lanes<7>(kQuantD, r);
  tail = select(q < splat<P>(0.0), -tail, tail);
  result = select(central, result, tail);
  if (scalar_lanes)
    for (int l = 0; l < P::kLanes; ++l)
      if (scalar_lane[l]) result.set(l, normal_quantile(p[l]));
  return result;
}

}  // namespace
}  // namespace ormid

#endif
