#include "mvt/subregion/axis_choice.h"

#include <math.h>

namespace ormid::subregion {

int64_t choose_axis(int dim, const double* lower, const double* upper, const double* halfwidths,
                    double* point, double* differences, const Integrand& f, int* divaxn) {
  int64_t count = 0;
  *divaxn = *divaxn % dim + 1;
  if (dim == 1) return count;

  const double* w = halfwidths;
  double* z = point;
  double* dif = differences;
  for (int i = 0; i < dim; ++i) {
    dif[i] = 0;
    z[i] = lower[i] + w[i];
  }

  for (;;) {
    const double funcen = f(dim, z);
    for (int i = 0; i < dim; ++i) {
      const double widthi = w[i] / 5;
      double frthdf = 6 * funcen;
      z[i] = z[i] - 4 * widthi;
      frthdf = frthdf + f(dim, z);
      z[i] = z[i] + 2 * widthi;
      frthdf = frthdf - 4 * f(dim, z);
      z[i] = z[i] + 4 * widthi;
      frthdf = frthdf - 4 * f(dim, z);
      z[i] = z[i] + 2 * widthi;
      frthdf = frthdf + f(dim, z);
      z[i] = z[i] - 4 * widthi;
      // Differences lost in rounding say nothing about the curvature.
      if (funcen + frthdf / 8 != funcen) dif[i] = dif[i] + fabs(frthdf) * w[i];
    }
    count = count + 4 * dim + 1;

    // A step lost in rounding would never reach the upper bound: that axis
    // is done (as in the basic rule's walk over the cells).
    int i = 0;
    for (; i < dim; ++i) {
      const double next = z[i] + 2 * w[i];
      if (next < upper[i] && next > z[i]) {
        z[i] = next;
        break;
      }
      z[i] = lower[i] + w[i];
    }
    if (i == dim) break;
  }

  for (int i = 1; i <= dim; ++i) {
    if (dif[i - 1] > dif[*divaxn - 1]) *divaxn = i;
  }
  return count;
}

}  // namespace ormid::subregion
