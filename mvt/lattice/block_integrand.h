// The integrand of the lattice integrator over a block of points: the t
// radial scale of each point, then the sequential conditioning of the whole
// block by one kernel. The values are those of evaluate_integrand at each
// point, to the bit, for every kernel.
//
// The chi quantile stays a scalar call per point: it is a short iteration
// whose branches and safeguards depend on the point, and it is called once
// per point against the n distribution and quantile calls of the rows.
#ifndef ORMID_MVT_LATTICE_BLOCK_INTEGRAND_H
#define ORMID_MVT_LATTICE_BLOCK_INTEGRAND_H

#include "mvt/lattice/chi_quantile.h"
#include "mvt/lattice/integrand.h"
#include "mvt/lattice/lane_kernels.h"
#include "mvt/lattice/point_block.h"

namespace ormid::lattice {

struct BlockIntegrand {
  IntegrandState& state;
  ChiCache& chi;
  int dim;  // integration dimension of the last setup
  ConditioningBlock conditioning;

  void block(int count, const double* xt, double* values) const {
    double r[kBlockPoints];
    int rows = dim + 1;
    if (state.nu > 0) {
      const double* last = xt + (dim - 1) * kBlockPoints;
      for (int p = 0; p < count; ++p) r[p] = radial_scale(state, chi, last[p]);
      rows = dim;
    } else {
      for (int p = 0; p < count; ++p) r[p] = 1.0;
    }
    conditioning(state, rows, count, xt, r, values);
  }
};

}  // namespace ormid::lattice

#endif
