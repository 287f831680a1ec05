// The separation integrand over the lanes of a pack P (see
// mvt/dist/univariate_lanes.h), one point per lane; included by each kernel
// translation unit, which instantiates it for its own vector width. Every
// lane takes evaluate_integrand's operations in its order: the quantile of
// the sampled probability, the scale, the row sum term by term in the order
// j = 1, 2, ..., the limits, the interval probabilities and the product.
// The rows are the same for every point, so the lanes stay together; a
// problem with dependent rows is left to the scalar kernel.
//
// Internal linkage throughout, for the reason given in univariate_lanes.h.
#ifndef ORMID_MVT_CLASSIC_SEPARATION_LANES_H
#define ORMID_MVT_CLASSIC_SEPARATION_LANES_H

#include "mvt/classic/separation_kernels.h"
#include "mvt/classic/t_function_lanes.h"

namespace ormid::classic {
namespace {

// t_limits for every lane with the row's code and nu degrees of freedom.
template <class P>
inline void t_limits_lanes(int nu, const P& lower, const P& upper, int code, P* d, P* e) {
  P dl = splat<P>(0.0);
  P el = splat<P>(1.0);
  if (code == 2) {
    // Both limits in one pack of twice the vectors: twice the independent
    // chains.
    constexpr int K = sizeof(P{}.v) / sizeof(P{}.v[0]);
    using Vector = decltype(P{}.v[0] + 0);
    Pack<Vector, 2 * K> both;
    for (int k = 0; k < K; ++k) {
      both.v[k] = lower.v[k];
      both.v[K + k] = upper.v[k];
    }
    both = t_cdf_lanes(nu, both);
    for (int k = 0; k < K; ++k) {
      dl.v[k] = both.v[k];
      el.v[k] = both.v[K + k];
    }
  } else if (code >= 0) {
    if (code != 0) dl = t_cdf_lanes(nu, lower);
    if (code != 1) el = t_cdf_lanes(nu, upper);
  }
  *d = dl;
  *e = select(el < dl, dl, el);
}

// One chunk of P::kLanes points starting at point `first` of the block;
// lanes beyond `valid` repeat the last valid point and are dropped.
// last_dof[l] receives the degrees of freedom of the last quantile of
// point first + l that used the density cache (0: none).
template <class P>
void separation_chunk(SeparationIntegrand& s, const SeparationRows& rows, int dim, int first,
                      int valid, const double* xt, double* values, int* last_dof) {
  constexpr int W = P::kLanes;
  int point[W];
  for (int l = 0; l < W; ++l) point[l] = first + (l < valid ? l : valid - 1);
  for (int l = 0; l < W; ++l) last_dof[l] = 0;
  P di = splat<P>(s.d1);
  P ei = splat<P>(s.e1);
  P prod = ei - di;
  P yd = splat<P>(1.0);
  P y[kMaxClassicDimension];
  int ij = 1;
  for (int i = 1; i <= dim; ++i) {
    P x;
    for (int l = 0; l < W; ++l) x.set(l, xt[(i - 1) * kClassicBlockPoints + point[l]]);
    const P w = di + x * (ei - di);
    bool touched[W];
    const TLaneRow& quantile_row = rows.rows[i - 1];
    const P ui = t_quantile_lanes(quantile_row, w, touched);
    for (int l = 0; l < W; ++l)
      if (touched[l]) last_dof[l] = quantile_row.nu;
    y[i - 1] = ui / yd;
    const int v = rows.rows[i].nu;
    const P spread = ((ui - splat<P>(1.0)) * (splat<P>(1.0) + ui)) / splat<P>(v) + splat<P>(1.0);
    yd = yd / per_lane(spread, [](double z) { return sqrt(z); });
    P sum = splat<P>(0.0);
    for (int j = 1; j <= i; ++j) {
      ij += 1;
      sum = splat<P>(s.cov[ij - 1]) * y[j - 1] + sum;
    }
    ij += 1;  // skip the diagonal of row i + 1
    const P lower = (splat<P>(s.a[i]) - sum) * yd;
    const P upper = (splat<P>(s.b[i]) - sum) * yd;
    t_limits_lanes(v, lower, upper, s.infi[i], &di, &ei);
    prod = (ei - di) * prod;
  }
  for (int l = 0; l < valid; ++l) values[first + l] = prod[l];
  for (int j = 0; j < dim; ++j) s.y[j] = y[j][valid - 1];
}

template <class P>
void separation_lanes(SeparationIntegrand& s, TDensityCache& cache, const SeparationRows& rows,
                      int dim, int count, const double* xt, double* values) {
  if (s.dependent > 0 || dim < 1) {
    separation_block_scalar(s, cache, rows, dim, count, xt, values);
    return;
  }
  constexpr int W = P::kLanes;
  int last_dof[kClassicBlockPoints + W];
  for (int first = 0; first < count; first += W)
    separation_chunk<P>(s, rows, dim, first, count - first < W ? count - first : W, xt, values,
                        last_dof + first);
  // The cache as the last point that used it leaves it.
  for (int p = count - 1; p >= 0; --p) {
    if (last_dof[p] == 0) continue;
    t_density_reciprocal(cache, last_dof[p], 0.0);
    break;
  }
}

}  // namespace
}  // namespace ormid::classic

#endif
