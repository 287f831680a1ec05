// Globally adaptive subregion integration over the unit cube.
//
// The integrator keeps a store of regions in one work array, each with the
// value and error of the basic rule applied to its mesh cells, and a heap
// that puts the region with the largest error first. Each step takes that
// region, chooses an axis by fourth differences and halves the region along
// it; once the store is full the region instead gains one more mesh cell
// along that axis (refinement in place). A run can be continued later on the
// same work array.
#ifndef ORMID_MVT_SUBREGION_ADAPTIVE_INTEGRATOR_H
#define ORMID_MVT_SUBREGION_ADAPTIVE_INTEGRATOR_H

#include <stdint.h>

#include "common/cancel_flag.h"
#include "mvt/subregion/integrand.h"

namespace ormid::subregion {

// Block starts in the work array (counted from 0) for a dimension D, with
// R = mxrgns regions and L = lenrul generators:
//   errors  R    error of region k (counted from 1) at errors + k - 1
//   values  R    value of region k
//   heap    R    heap position p (from 1) holds a region number, as a double
//   lowers  R*D  lower bound of region k on axis i at lowers + (k-1) D + i
//   uppers  R*D  upper bounds, same layout
//   meshes  R*D  mesh counts (cells per axis), whole numbers as doubles
//   weights 4*L  the rule's weight table (basic_rule.h)
//   points  L*D  the rule's generators
//   lower, upper, halfwidth, mesh  D each: the region being worked on
//   scratch 2*D  evaluation point and differences or cell centre and point
// The last element, work[worklen - 1], holds the region count after every
// run of the region loop; the layout never reaches it.
struct WorkLayout {
  int lenrul;
  int rulcls;
  int mxrgns;
  int errors, values, heap, lowers, uppers, meshes, weights, points;
  int lower, upper, halfwidth, mesh, scratch;
};

// The layout for dimension dim (>= 1) and a work array of worklen doubles;
// mxrgns = (worklen - lenrul (dim + 4) - 7 dim) / (3 dim + 3).
WorkLayout work_layout(int dim, int worklen);

// Smallest work array the integrator accepts for dim: room for one region.
int minimum_work_length(int dim);

// What a run hands on to its continuation besides the work array: the axis
// last chosen, which seeds the next axis choice.
// `cancel`, null in the libraries, is asked before each subdivision step: a
// raised flag ends the run with status 1, and its outputs are then no
// estimate (common/cancel_flag.h).
struct SubdivisionState {
  int divaxn = 0;
  CancelFlag* cancel = nullptr;
};

// The tolerance an error estimate must not exceed: epsabs, or epsrel times
// |value| when that is larger. A NaN estimate never meets it.
double tolerance(double epsabs, double epsrel, double value);

// adapt_: integrates f over the unit cube of dimension dim (>= 1).
//   mincnt  in: 0 starts afresh; negative continues the run that last used
//           this work array and state (same dim and worklen); positive asks
//           for at least that many evaluations before the tolerance may
//           stop the run. Out: evaluations spent, or the cost of one rule
//           application when the call is refused.
//   maxcnt  evaluation limit of this call.
// status: 0 tolerance met, 1 limit reached (errest and value are the sums
// before the refused step), 2 refused (work too small, limit below the rule
// cost or mincnt above the limit, or dim below 1): nothing else is written.
void adapt(int dim, int64_t* mincnt, int64_t maxcnt, const Integrand& f, double epsabs,
           double epsrel, int worklen, double* work, SubdivisionState& state, double* errest,
           double* value, int* status);

}  // namespace ormid::subregion

#endif
