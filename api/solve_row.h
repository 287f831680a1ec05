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
  int error_rule;  // ORMID_ERROR_RULE_*
};

struct RowAnswer {
  double value;
  double error;
  int status;           // ORMID_STATUS_*
  int64_t evaluations;  // -1: not counted by the method
  int code;             // ORMID_OK, or the error a method status stands for
};

// Empty rows give 0 without integration; a method status 2 or 3 becomes an
// error code (value and error NaN). The error rule chooses between the
// five libraries' own estimates and the honest ones.
RowAnswer solve_row(MethodStates& s, const SharedForm& form, const RowForm& row,
                    const Tolerances& t);

// The method's routine as the five libraries run it: their value, error and
// status to the bit.
RowAnswer solve_with_library_rule(MethodStates& s, const SharedForm& form, const RowForm& row,
                                  const Tolerances& t);

}  // namespace ormid::api

#endif
