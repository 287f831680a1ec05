// One standardized problem through the chosen method's core routine.
#ifndef ORMID_API_SOLVE_ROW_H
#define ORMID_API_SOLVE_ROW_H

#include <stdint.h>

#include "api/method_states.h"
#include "common/cancel_flag.h"
#include "api/problem_form.h"

namespace ormid::api {

struct Tolerances {
  int maxevl;
  double abseps;
  double releps;
  int error_rule;  // ORMID_ERROR_RULE_*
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
  bool cancelled = false;  // stopped by the cancel flag: status NOT_COMPUTED, value and error NaN
  int method = -1;      // the method that answered
  double log_value = __builtin_nan("");  // log P and its error, always filled
  double log_error = __builtin_nan("");  // when code is ORMID_OK
};

// Empty rows give 0 without integration; a method status 2 or 3 becomes an
// error code (value and error NaN). The method's drivers ask `cancel`
// (may be null) between passes and blocks of points; a row it stopped is
// reported as not computed, whatever the method had reached. The error
// rule chooses between the five libraries' own estimates and the honest
// ones.
RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t, CancelFlag* cancel = nullptr);

// Points every driver state in s at `cancel` (null: never stopped).
void attach_cancel_flag(MethodStates& s, CancelFlag* cancel);

// The answer for a method status 2 or 3 that the shared checks left: a
// status 2 is the subregion method's budget below one rule application
// (every other dimension and df a method refuses is ruled out before), 3 a
// matrix the method found not positive semidefinite. Value and error NaN.
RowAnswer refused_by_method(int method, int status);

// The absolute error of log v carried over from an error e of v > 0: the
// wider side, -log(1 - e/v), +inf when e >= v.
double log_error_of(double value, double error);

}  // namespace ormid::api

#endif
