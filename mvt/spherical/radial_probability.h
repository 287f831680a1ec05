// Radial probabilities of the spherical-radial method: the distribution
// function of the length of a standard Student t vector, and the
// probability of the part of a line through the origin inside the region.
#ifndef ORMID_MVT_SPHERICAL_RADIAL_PROBABILITY_H
#define ORMID_MVT_SPHERICAL_RADIAL_PROBABILITY_H

namespace ormid::spherical {

// The one part of radial_cdf that depends on nu alone, kept between calls.
struct RadialCache {
  int nuold = 0;      // degrees of freedom tcon was computed for; 0 at load
  double tcon = 0;
};

// P(|T| <= t) for T an m-dimensional standard Student t vector with nu
// degrees of freedom (sphnct_); the regularised incomplete beta function
// I(t*t/(t*t + nu); m/2, nu/2). m of 1 or less counts as 1. 0 for t not
// positive (or not a number), 1 at +infinity and wherever t*t overflows
// (the true value is then 1 to double precision). For nu below 1 the result
// is not a number, whatever t: there is no such distribution, and the
// formulas would divide by nu.
double radial_cdf(RadialCache& cache, int m, int nu, double t);

// Twice the probability that the signed radial coordinate r of an
// m-dimensional t vector along `direction` keeps r * direction inside the
// region given by the scaled limits a, b and codes infi (0, 1 or 2; any
// other non-negative code counts as 2) (sphlmt_). A side of the line that
// no limit bounds is unbounded, so it carries its whole radial mass, and a
// limit counts wherever it lies: the radius is not confined to any bound.
double line_probability(RadialCache& cache, int m, int nu, const double* a, const double* b,
                        const int* infi, const double* direction);

}  // namespace ormid::spherical

#endif
