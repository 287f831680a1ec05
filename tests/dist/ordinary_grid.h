// The grid of ordinary inputs whose outputs reference/ordinary_outputs.inc
// holds, in the order it holds them: the mends of extreme inputs must leave
// every one of these values unchanged to the bit.
#ifndef ORMID_TESTS_DIST_ORDINARY_GRID_H
#define ORMID_TESTS_DIST_ORDINARY_GRID_H

#include <cmath>

#include "mvt/dist/bivariate.h"

namespace ordinary_grid {

// Calls visit(description, value) for every point of the grid: t orthants,
// rectangles with codes (2, 2), their complements, and rectangles with
// codes (0, 1), for the normal case and a spread of degrees of freedom.
template <typename Visit>
void for_each_value(Visit visit) {
  const double limits[] = {-1e12, -3e6, -40, -7.5, -2, -0.6, 0, 0.3, 1.1, 4, 25, 5e5, 2e11};
  const double correlations[] = {-1, -0.999999, -0.95, -0.5, 0, 0.3, 0.925, 0.99999, 1};
  const int dofs[] = {0, 1, 2, 3, 4, 7, 30};
  char what[160];
  for (int nu : dofs) {
    for (double r : correlations) {
      int pair = 0;
      for (double h : limits) {
        for (double k : limits) {
          ++pair;
          if (nu > 0 && pair % 2 == 0) {
            snprintf(what, sizeof what, "orthant nu %d h %g k %g r %.17g", nu, h, k, r);
            visit(what, ormid::bvt_lower_orthant(nu, h, k, r));
          }
          if (pair % 5 != 0) continue;
          const double lower[2] = {std::fmin(h, k) - 0.5, -std::fabs(h)};
          const double upper[2] = {std::fmax(h, k), std::fabs(k) + 0.25};
          const int both[2] = {2, 2}, upper_lower[2] = {0, 1};
          snprintf(what, sizeof what, "nu %d [%g, %g] x [%g, %g] r %.17g", nu, lower[0], upper[0],
                   lower[1], upper[1], r);
          visit(what, ormid::bivariate_rectangle(nu, lower, upper, both, r));
          visit(what, ormid::bivariate_complement(nu, lower, upper, both, r));
          visit(what, ormid::bivariate_rectangle(nu, lower, upper, upper_lower, r));
        }
      }
    }
  }
}

}  // namespace ordinary_grid

#endif
