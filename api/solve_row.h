// One standardized problem through the chosen method's core routine.
#ifndef ORMID_API_SOLVE_ROW_H
#define ORMID_API_SOLVE_ROW_H

#include <stdint.h>

#include "api/method_states.h"
#include "api/problem_form.h"

namespace ormid::api {

struct Tolerances {
  int maxevl;
  double abseps;
  double releps;
  // The caller wants log P: both tolerances then bound the error of log P
  // (the relative error of P), met when log_error <= max(abseps, releps).
  bool log_target = false;
};

struct RowAnswer {
  double value;
  double error;
  int status;           // ORMID_STATUS_*
  int64_t evaluations;  // -1: not counted by the method
  int code;             // ORMID_OK, or the error a method status stands for
  int method = -1;      // the method that answered
  double log_value = __builtin_nan("");  // log P and its error, always filled
  double log_error = __builtin_nan("");  // when code is ORMID_OK
};

// Empty rows give 0 without integration; a method status 2 or 3 becomes an
// error code (value and error NaN).
RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t);

// The absolute error of log v carried over from an error e of v > 0: the
// wider side, -log(1 - e/v), +inf when e >= v.
double log_error_of(double value, double error);

}  // namespace ormid::api

#endif
