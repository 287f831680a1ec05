// Problems the honest rule answers without integration: at most two
// variables with a finite limit (after the variables with both limits
// infinite are dropped), from the tail functions with relative accuracy,
// and an upper bound of any rectangle's probability from its margins.
#ifndef ORMID_API_CLOSED_FORMS_H
#define ORMID_API_CLOSED_FORMS_H

#include "api/problem_form.h"
#include "api/solve_row.h"

namespace ormid::api {

// True when the row is answered here; then `answer` holds the value, an
// error that bounds its actual error (relative where the value is small),
// and status 0 only when that error meets the tolerance.
bool closed_form(const SharedForm& form, const RowForm& row, const Tolerances& t,
                 RowAnswer& answer);

// The smallest probability of one variable's interval: no rectangle is
// more probable. Non-central t variables count as unbounded (1).
double margin_bound(const SharedForm& form, const RowForm& row);

// A bivariate rectangle (standardized limits, infinite where unbounded;
// df +inf for the normal) with an error bound: from the libraries' series
// where that is known to be accurate to 1e-14 absolute (limits within 8,
// df up to 100, a value of at least `least`), otherwise from the tail
// functions with relative accuracy. The series is taken only when its
// bound meets max(abseps, releps value).
struct BoundedValue {
  double value;
  double error;
};
BoundedValue bivariate_probability(const double lower[2], const double upper[2], double rho,
                                   double df, double least, double abseps, double releps);

// Status 0 exactly when error <= max(abseps, releps |value|).
int tolerance_status(double value, double error, const Tolerances& t);

}  // namespace ormid::api

#endif
