// How the subregion integrator picks the axis along which to divide a
// region: the axis with the largest fourth difference of the integrand,
// summed over the region's mesh cells.
#ifndef ORMID_MVT_SUBREGION_AXIS_CHOICE_H
#define ORMID_MVT_SUBREGION_AXIS_CHOICE_H

#include <stdint.h>

#include "mvt/subregion/integrand.h"

namespace ormid::subregion {

// differ_: *divaxn (an axis counted from 1, or 0 after a reset) first moves
// on to the next axis, which wins every tie it is part of; then, for each
// cell of the region (cells 2 * halfwidths wide), the fourth difference with
// step 2 w/5 is taken along every axis at the cell centre. Returns the
// number of integrand values spent: none in dimension 1, else 4 dim + 1 per
// cell. point and differences are scratch of dim doubles each.
int64_t choose_axis(int dim, const double* lower, const double* upper, const double* halfwidths,
                    double* point, double* differences, const Integrand& f, int* divaxn);

}  // namespace ormid::subregion

#endif
