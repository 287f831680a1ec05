// The gradient of log P for one standardized row: every partial derivative
// of a rectangle probability is a sum of densities times probabilities of
// the other variables conditioned on one or two of them, which the
// problem's own method computes (see the derivation in ormid.h).
#ifndef ORMID_API_GRADIENT_ROW_H
#define ORMID_API_GRADIENT_ROW_H

#include <stdint.h>

#include "api/method_states.h"
#include "api/problem_form.h"
#include "api/solve_row.h"

namespace ormid::api {

// Relative tolerance of P and of every conditional probability when the
// caller's releps is 0: a few parts in 10^4, so that each component of the
// gradient is good to well within 10^-3 of itself.
constexpr double kGradientRelativeTolerance = 2.5e-4;

// A conditional probability whose term is below this in units of the
// gradient of log P (per standard deviation) needs no relative accuracy.
constexpr double kGradientTermFloor = 1e-9;

// Scratch of one gradient: the conditional problems and the derivatives of
// P in standardized units before they are scaled. One per thread, allocated
// once and kept by the context.
struct GradientWork {
  SharedForm tail;   // the problem with the automatic choice of method
  SharedForm given;  // a conditional problem
  RowForm given_row;
  int kept[kMaxDimension];        // variables of the conditional problem
  double shift[kMaxDimension];    // their conditional means
  double spread[kMaxDimension];   // their conditional variances (before scale)
  double coef[2 * kMaxDimension]; // regression coefficients on the given variables
  double d_upper[kMaxDimension];  // dP / d(standardized upper limit)
  double d_lower[kMaxDimension];
  double e_upper[kMaxDimension];  // absolute error of d_upper
  double e_lower[kMaxDimension];
  double d_corr[kMaxCorrelations];  // dP / d(correlation), packed
  double e_corr[kMaxCorrelations];
};

// Where the gradient goes; every pointer may be null. Arrays of n (limits,
// mean) and n*n (covariance, row-major and symmetric).
struct GradientOutputs {
  double* d_lower;
  double* d_upper;
  double* d_mean;
  double* d_cov;
  double* e_lower;
  double* e_upper;
  double* e_mean;
  double* e_cov;
};

struct GradientAnswer {
  double log_value;
  double log_error;
  int status;           // ORMID_STATUS_*
  int64_t evaluations;  // over P and every conditional probability; -1: not counted
  int code;             // ORMID_OK, or the error code of a method status
  int method = -1;      // the method that answered P (-1: none did)
};

// The gradient of log P of the row. The caller's tolerances give the budget
// of each probability and the relative tolerance (releps, or
// kGradientRelativeTolerance when it is 0). Method states continue from
// probability to probability in a fixed order. `cancel` (may be null) is
// asked inside every probability and between them; a row it stopped has
// status NOT_COMPUTED, NaN log P, error and outputs.
GradientAnswer gradient_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                            const Tolerances& t, GradientWork& w, const GradientOutputs& out,
                            CancelFlag* cancel = nullptr);

// Writes NaN into every output of a row that was not computed.
void gradient_not_computed(int n, const GradientOutputs& out);

GradientWork* create_gradient_work();
void free_gradient_work(GradientWork* w);

}  // namespace ormid::api

#endif
