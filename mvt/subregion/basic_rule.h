// The basic rule of the subregion integrator: a fully symmetric cubature
// rule of degree seven on [-1, 1]^dim (a cheaper form from dimension 12 on)
// with three null rules on the same points, which estimate its error.
//
// A generator is a vector of dim non-negative coordinates in non-increasing
// order; it stands for every point obtained by permuting its coordinates
// and changing the signs of its nonzero ones, all with the same weight.
// Generators are stored one after the other (coordinate i of generator g at
// generators[g * dim + i], counted from 0); the weight table holds four
// columns of lenrul weights (weight of generator g in column c at
// weights[c * lenrul + g]): column 0 the rule, columns 1 to 3 the null rules.
#ifndef ORMID_MVT_SUBREGION_BASIC_RULE_H
#define ORMID_MVT_SUBREGION_BASIC_RULE_H

#include "mvt/subregion/integrand.h"

namespace ormid::subregion {

// Number of generators (lenrul): 5 in dimension 1, else 6.
int rule_generator_count(int dim);

// Integrand values of one rule application on one cell (rulcls): 9 in
// dimension 1, 2^dim + 2 dim (dim + 2) + 1 up to dimension 11,
// 2 dim (2 dim + 1) + 1 from dimension 12 on.
int rule_point_count(int dim);

// bsinit_: fills the weight table and the generators for dim (dim >= 1,
// lenrul = rule_generator_count(dim)).
void build_rule(int dim, double* weights, int lenrul, double* generators);

// rulnrm_: turns weight columns 1 .. columns-1 into null rules (differences
// from column 0) that are mutually orthogonal under the point-count weighted
// inner product, scales each to the norm of column 0 and divides it by
// rulcon. rulpts holds the number of points of each generator.
void normalize_null_rules(int lenrul, int columns, const int* rulpts, double* weights,
                          double rulcon);

// fulsum_: sum of f over every point centre + s * halfwidths, s running over
// the signed permutations of the generator. The generator is permuted in
// place and left with its values in their original order; point is scratch
// of dim doubles and is what f receives.
double symmetric_sum(int dim, const double* centre, const double* halfwidths, double* point,
                     double* generator, const Integrand& f);

// basrul_: applies the rule to every mesh cell of the region [lower, upper]
// (cells 2 * halfwidths wide, visited with axis 0 fastest) and returns the
// sums of the cells' values and error estimates. centre and point are
// scratch of dim doubles each.
void apply_rule(int dim, const double* lower, const double* upper, const double* halfwidths,
                const Integrand& f, const double* weights, int lenrul, double* generators,
                double* centre, double* point, double* error, double* value);

}  // namespace ormid::subregion

#endif
