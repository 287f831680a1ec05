// The problem as the methods take it: standardized limits with infinity
// codes, packed correlations, integer degrees of freedom. One function
// checks and reduces what the rows of a call share (dimension, method,
// degrees of freedom, matrix, non-centralities), another one row's limits
// and mean. Nothing here integrates.
#ifndef ORMID_API_PROBLEM_FORM_H
#define ORMID_API_PROBLEM_FORM_H

#include "ormid/ormid.h"

namespace ormid::api {

constexpr int kMaxDimension = 100;  // the largest capacity of any method
constexpr int kMaxCorrelations = kMaxDimension * (kMaxDimension - 1) / 2;
constexpr int kLargestDegreesOfFreedom = 100000;

// Largest dimension of a method; 0 for an unknown method.
int method_capacity(int method);

struct SharedForm {
  int n;
  int method;
  int nu;                       // 0: normal; -1: df not an integer (tilted and auto);
                                // with real_df on the lattice method, the whole part of it
  double real_df;               // df that are not a whole number, for the lattice method; else 0
  double df;                    // the degrees of freedom as given; 0: normal
  bool scaled;                  // covariance form: limits are divided by sd
  double sd[kMaxDimension];     // sqrt of the variances (1 without covariance)
  double corr[kMaxCorrelations];
  double nc[kMaxDimension];     // non-centralities (0 without)
  bool has_nc;                  // a non-centrality is not 0
  const double* mean;           // the problem's mean, or null
};

// Checks and reduces the shared part of the problem; work holds
// kMaxDimension^2 doubles. Returns ORMID_OK or the error code.
int form_shared(const ormid_problem& problem, SharedForm& form, double* work);

struct RowForm {
  double lower[kMaxDimension];
  double upper[kMaxDimension];
  int infi[kMaxDimension];
  bool empty;  // a variable's interval is empty: probability 0
};

// One row's limits (null: all -inf / +inf), codes (null: from the limits)
// and mean (null: 0), standardized with the shared form. Returns ORMID_OK,
// ORMID_ERR_NAN_LIMIT or ORMID_ERR_MEAN.
int form_row(const SharedForm& form, const double* lower, const double* upper, const int* infi,
             const double* mean, RowForm& row);

// Degrees of freedom as a double: 0 or +inf give 0 (normal); integers in
// 1..kLargestDegreesOfFreedom give themselves; anything else gives -1.
int integer_degrees_of_freedom(double df);

// Real degrees of freedom the lattice method takes besides those: a
// number in [1, kLargestDegreesOfFreedom] that is not whole.
bool fractional_degrees_of_freedom(double df);

}  // namespace ormid::api

#endif
