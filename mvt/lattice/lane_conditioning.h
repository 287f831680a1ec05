// The sequential conditioning integrand over the lanes of a pack P (see
// univariate_lanes.h), one point per lane; included by each kernel
// translation unit, which instantiates it for its own vector width. Every
// lane takes the scalar sequential_conditioning's operations in its order: the row sums
// term by term in the order j = 1, 2, ..., the limits, the interval
// probabilities, the product and the quantile draws. The row structure
// (codes, dependent rows) is the same for every point, so the lanes stay
// together; a lane whose interval is empty leaves with the value 0, as the
// scalar function returns, and is carried along without effect.
//
// Internal linkage throughout, for the reason given in univariate_lanes.h.
#ifndef ORMID_MVT_LATTICE_LANE_CONDITIONING_H
#define ORMID_MVT_LATTICE_LANE_CONDITIONING_H

#include "mvt/dist/univariate_lanes.h"
#include "mvt/lattice/integrand.h"
#include "mvt/lattice/point_block.h"

namespace ormid::lattice {
namespace {

// Rows whose sums are formed together: with the pack's vectors, chains
// enough to keep the adder busy and few enough to stay in registers. The
// grouping does not change a sum (each takes its terms in order).
template <class P>
constexpr int lane_group() {
  constexpr int vectors = P::kLanes / P::kWidth;
  constexpr int chains = P::kWidth >= 8 ? 16 : 8;
  return chains / vectors > 2 ? chains / vectors : 2;
}

// Element (i, j) of a packed matrix, both counted from 1.
inline int packed_index(int i, int j) { return i * (i - 1) / 2 + j - 1; }

// sums[k] = dl(first + k) + cov(first + k, 1) y(1) + ... + cov(first + k, ny) y(ny).
template <class P>
inline void start_lane_group(int first, int count, int ny, const double* dl, const double* cov,
                             const P* y, P* sums) {
  constexpr int kGroup = lane_group<P>();
  if (count == kGroup) {
    P s[kGroup];
    const double* c[kGroup];
    for (int k = 0; k < kGroup; ++k) {
      s[k] = splat<P>(dl[first + k - 1]);
      c[k] = cov + packed_index(first + k, 1);
    }
    for (int j = 0; j < ny; ++j) {
      const P yj = y[j];
#pragma GCC unroll 16
      for (int k = 0; k < kGroup; ++k) s[k] = s[k] + splat<P>(c[k][j]) * yj;
    }
    for (int k = 0; k < kGroup; ++k) sums[k] = s[k];
    return;
  }
  for (int k = 0; k < count; ++k) {
    const double* c = cov + packed_index(first + k, 1);
    P sk = splat<P>(dl[first + k - 1]);
    for (int j = 0; j < ny; ++j) sk = sk + splat<P>(c[j]) * y[j];
    sums[k] = sk;
  }
}

// interval_probability for every lane with the row's code.
template <class P>
inline void interval_lanes(const P& ai, const P& bi, int code, P* di, P* ei) {
  P d = splat<P>(0.0);
  P e = splat<P>(1.0);
  if (code == 2) {
    // Both limits in one pack of twice the vectors: twice the independent
    // chains.
    constexpr int K = sizeof(P{}.v) / sizeof(P{}.v[0]);
    using Vector = decltype(P{}.v[0] + 0);
    Pack<Vector, 2 * K> both;
    for (int k = 0; k < K; ++k) {
      both.v[k] = ai.v[k];
      both.v[K + k] = bi.v[k];
    }
    both = normal_cdf_lanes(both);
    for (int k = 0; k < K; ++k) {
      d.v[k] = both.v[k];
      e.v[k] = both.v[K + k];
    }
  } else if (code >= 0) {
    if (code != 0) d = normal_cdf_lanes(ai);
    if (code != 1) e = normal_cdf_lanes(bi);
  }
  *di = d;
  *ei = select(e < d, d, e);
}

// One chunk of P::kLanes points starting at point `first` of the
// block; lanes beyond `valid` repeat the last valid point and are dropped.
template <class P>
void conditioning_chunk(IntegrandState& s, int rows, int first, int valid, const double* xt,
                        const double* rs, double* values) {
  constexpr int W = P::kLanes;
  int point[W];
  for (int l = 0; l < W; ++l) point[l] = first + (l < valid ? l : valid - 1);
  P r = splat<P>(0.0);
  for (int l = 0; l < W; ++l) r.set(l, rs[point[l]]);

  P y[kMaxVariables];
  constexpr int kGroup = lane_group<P>();
  P sums[kGroup];
  int group_first = 1;
  int group_count = 0;
  P value = splat<P>(1.0);
  auto alive = splat<P>(0.0) == splat<P>(0.0);
  // Entries of y each lane has written (the scalar function's y(1..ny)).
  int written[W];
  int ny = 0;
  bool infa = false;
  bool infb = false;
  P ai = splat<P>(0.0);
  P bi = splat<P>(0.0);
  for (int i = 1; i <= rows; ++i) {
    if (i == group_first + group_count) {
      group_first = i;
      group_count = rows - i + 1 < kGroup ? rows - i + 1 : kGroup;
      start_lane_group(group_first, group_count, ny, s.dl, s.cov, y, sums);
    }
    const P sm = sums[i - group_first];
    if (s.infi[i - 1] != 0) {
      const P t = r * splat<P>(s.a[i - 1]) - sm;
      ai = infa ? select(ai < t, t, ai) : t;
      infa = true;
    }
    if (s.infi[i - 1] != 1) {
      const P t = r * splat<P>(s.b[i - 1]) - sm;
      bi = infb ? select(t < bi, t, bi) : t;
      infb = true;
    }
    if (i == rows || s.cov[packed_index(i + 1, ny + 2)] > 0.0) {
      P di;
      P ei;
      interval_lanes(ai, bi, 2 * infa + infb - 1, &di, &ei);
      const auto empty = alive & (di >= ei);
      if (any_lane(empty)) {
        for (int l = 0; l < W; ++l)
          if (empty[l]) written[l] = ny;
        alive = alive & ~empty;
        if (!any_lane(alive)) break;
      }
      value = value * (ei - di);
      ++ny;
      if (i < rows) {
        P xv = splat<P>(0.0);
        for (int l = 0; l < W; ++l) xv.set(l, xt[(ny - 1) * kBlockPoints + point[l]]);
        // Lanes that have left draw at 1/2 (no scalar branch, no effect).
        const P p = select(alive, di + xv * (ei - di), splat<P>(0.5));
        const P z = normal_quantile_lanes(p);
        y[ny - 1] = z;
        for (int l = i + 1; l < group_first + group_count; ++l)
          sums[l - group_first] = sums[l - group_first] + splat<P>(s.cov[packed_index(l, ny)]) * z;
      }
      infa = false;
      infb = false;
    }
  }
  // A lane that reached the last row has drawn one variable fewer than
  // the blocks it closed.
  for (int l = 0; l < W; ++l)
    if (alive[l]) written[l] = ny - 1;
  for (int l = 0; l < valid; ++l) {
    values[first + l] = alive[l] ? value[l] : 0.0;
    for (int j = 0; j < written[l]; ++j) s.y[j] = y[j][l];
  }
}

template <class P>
void conditioning_lanes(IntegrandState& s, int rows, int count, const double* xt, const double* r,
                        double* values) {
  constexpr int W = P::kLanes;
  for (int first = 0; first < count; first += W)
    conditioning_chunk<P>(s, rows, first, count - first < W ? count - first : W, xt, r, values);
}

}  // namespace
}  // namespace ormid::lattice

#endif
