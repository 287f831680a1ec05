/*
 * Integrates f over the unit cube by adaptive subdivision, with the regions, heap and rule tables
 * packed into one work array. adapt checks the arguments, work_layout turns the array length into
 * offsets, and the region loop totals the stored values and errors, tests them, and refines the
 * region at the heap root: split in two while the store has room, otherwise given a finer mesh. A
 * negative *mincnt resumes from regions already in the array.
 */
#include "mvt/subregion/adaptive_integrator.h"

#include <math.h>

#include "mvt/subregion/axis_choice.h"
#include "mvt/subregion/basic_rule.h"
#include "mvt/subregion/region_heap.h"

namespace ormid::subregion {
namespace {

// adbase_: the region loop on a work array laid out by `layout`.
void run_region_loop(int dim, int64_t* mincnt, int64_t maxcnt, const Integrand& f,
                     double epsabs, double epsrel, double* work, const WorkLayout& layout,
                     int* sbrgns, SubdivisionState& state, double* errest, double* value,
                     int* status) {
  const int d = dim;
  double* errors = work + layout.errors;
  double* values = work + layout.values;
  double* heap = work + layout.heap;
  double* weights = work + layout.weights;
  double* generators = work + layout.points;
  double* lower = work + layout.lower;
  double* upper = work + layout.upper;
  double* halfwidth = work + layout.halfwidth;
  double* mesh = work + layout.mesh;
  double* scratch1 = work + layout.scratch;
  double* scratch2 = scratch1 + d;
  auto region_lower = [&](int k) { return work + layout.lowers + (k - 1) * d; };
  auto region_upper = [&](int k) { return work + layout.uppers + (k - 1) * d; };
  auto region_mesh = [&](int k) { return work + layout.meshes + (k - 1) * d; };
  // apply_rule is not given the mesh: halfwidth, half of one mesh cell, must already match region
  // k here.
  auto rule_on = [&](int k) {
    apply_rule(d, region_lower(k), region_upper(k), halfwidth, f, weights, layout.lenrul,
               generators, scratch1, scratch2, &errors[k - 1], &values[k - 1]);
  };

  *status = 2;
  int64_t funcls = 0;
  build_rule(d, weights, layout.lenrul, generators);

  if (*mincnt >= 0) {
    *sbrgns = 0;
    for (int i = 0; i < d; ++i) {
      lower[i] = 0;
      upper[i] = 1;
      mesh[i] = 1;
      halfwidth[i] = 0.5;
    }
    state.divaxn = 0;
    // On the whole cube the axis choice only seeds the next one.
    funcls = funcls + choose_axis(d, lower, upper, halfwidth, scratch1, scratch2, f,
                                  &state.divaxn);
    *sbrgns = 1;
    for (int i = 0; i < d; ++i) {
      region_lower(1)[i] = lower[i];
      region_upper(1)[i] = upper[i];
      region_mesh(1)[i] = mesh[i];
    }
    rule_on(1);
    restore_heap(1, 1, heap, errors);
    funcls = funcls + layout.rulcls;
  }

  for (;;) {
    double sum_value = 0;
    double sum_error = 0;
    for (int k = 0; k < *sbrgns; ++k) {
      sum_value = sum_value + values[k];
      sum_error = sum_error + errors[k];
    }
    *value = sum_value;
    *errest = sum_error;
    // A total that is not a number fails this test, so the loop then runs until the budget or a
    // cancel stops it.
    if (sum_error <= tolerance(epsabs, epsrel, sum_value) && funcls >= *mincnt) {
      *status = 0;
      break;
    }

    if (cancelled(state.cancel)) {
      *status = 1;
      break;
    }
    const int top = static_cast<int>(heap[0]);
    int64_t rgncls = layout.rulcls;
    for (int i = 0; i < d; ++i) {
      lower[i] = region_lower(top)[i];
      upper[i] = region_upper(top)[i];
      mesh[i] = region_mesh(top)[i];
      halfwidth[i] = (upper[i] - lower[i]) / (2 * mesh[i]);
      rgncls = static_cast<int64_t>(rgncls * mesh[i]);
    }

    funcls = funcls + choose_axis(d, lower, upper, halfwidth, scratch1, scratch2, f,
                                  &state.divaxn);
    const int axis = state.divaxn - 1;
    const double c = mesh[axis];
    // Cost after refinement, as rule points times mesh cells. On a 2 by 3 mesh, 6 cells become 6 *
    // 3 / 2 = 9 when the first axis goes to 3; with c = 1 the count doubles, which pays for two
    // halves.
    rgncls = static_cast<int64_t>(rgncls * (c + 1) / c);
    if (funcls + rgncls > maxcnt) {
      *status = 1;
      break;
    }

    int nwrgns;
    const int added = *sbrgns + 1;
    if (added <= layout.mxrgns) {
      // Split: region top keeps the lower half, the new region the upper.
      nwrgns = 1;
      // Both halves use this one halfwidth. For [0, 1] with mesh 1 it goes from 0.5 to 0.25, and
      // the cut falls at 0 + 2 * 0.25 = 0.5.
      halfwidth[axis] = halfwidth[axis] / 2;
      for (int i = 0; i < d; ++i) {
        region_lower(added)[i] = lower[i];
        region_upper(added)[i] = upper[i];
        region_mesh(added)[i] = mesh[i];
      }
      region_upper(top)[axis] = region_lower(top)[axis] + 2 * halfwidth[axis];
      region_lower(added)[axis] = region_upper(top)[axis];
    } else {
      // Store full: one more mesh cell along the axis, same box.
      nwrgns = 0;
      // The cells must still fill the box: at length 1, going from 2 cells to 3 takes halfwidth
      // from 0.25 to 1/6.
      halfwidth[axis] = halfwidth[axis] * c / (c + 1);
      region_mesh(top)[axis] = c + 1;
    }
    funcls = funcls + rgncls;

    rule_on(top);
    restore_heap(top, *sbrgns, heap, errors);
    if (nwrgns == 1) {
      rule_on(added);
      restore_heap(added, added, heap, errors);
    }
    *sbrgns = *sbrgns + nwrgns;
  }
  *mincnt = funcls;
}

}  // namespace

WorkLayout work_layout(int dim, int worklen) {
  WorkLayout w;
  const int d = dim;
  w.lenrul = rule_generator_count(d);
  w.rulcls = rule_point_count(d);
  // Four bound and mesh vectors and two scratch vectors take 6d doubles; the seventh d keeps the
  // last element, where adapt stores the region count, out of scratch.
  w.mxrgns = (worklen - w.lenrul * (d + 4) - 7 * d) / (3 * d + 3);
  const int r = w.mxrgns;
  w.errors = 0;
  w.values = w.errors + r;
  w.heap = w.values + r;
  w.lowers = w.heap + r;
  w.uppers = w.lowers + r * d;
  w.meshes = w.uppers + r * d;
  w.weights = w.meshes + r * d;
  w.points = w.weights + 4 * w.lenrul;
  w.lower = w.points + w.lenrul * d;
  w.upper = w.lower + d;
  w.halfwidth = w.upper + d;
  w.mesh = w.halfwidth + d;
  w.scratch = w.mesh + d;
  return w;
}

// Leaves exactly 3d + 3 doubles for regions in work_layout, so mxrgns is 1 at this length.
int minimum_work_length(int dim) { return rule_generator_count(dim) * (dim + 4) + 10 * dim + 3; }

double tolerance(double epsabs, double epsrel, double value) {
  const double relative = epsrel * fabs(value);
  return epsabs >= relative ? epsabs : relative;
}

void adapt(int dim, int64_t* mincnt, int64_t maxcnt, const Integrand& f, double epsabs,
           double epsrel, int worklen, double* work, SubdivisionState& state, double* errest,
           double* value, int* status) {
  if (dim < 1) {
    *status = 2;
    *mincnt = 0;
    return;
  }
  const int rulcls = rule_point_count(dim);
  // Past this check the first rule fits the budget and at least one region fits the array. On
  // failure *value and *errest are left untouched.
  if (worklen < minimum_work_length(dim) || rulcls > maxcnt || *mincnt > maxcnt) {
    *status = 2;
    *mincnt = rulcls;
    return;
  }
  const WorkLayout layout = work_layout(dim, worklen);
  int sbrgns = 0;
  // Resuming needs the same dim and worklen and an unchanged work array, because the offsets and
  // the position of this count follow from them. The evaluation count restarts at 0, so maxcnt is
  // a fresh budget.
  if (*mincnt < 0) sbrgns = static_cast<int>(work[worklen - 1]);
  run_region_loop(dim, mincnt, maxcnt, f, epsabs, epsrel, work, layout, &sbrgns, state, errest,
                  value, status);
  work[worklen - 1] = sbrgns;
}

}  // namespace ormid::subregion
