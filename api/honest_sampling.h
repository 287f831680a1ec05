// The honest rule for problems that need integration: error estimates that
// cover the actual error at their stated rate. The caller (solve_row) holds
// a status 0 to the tolerance once it has bounded the value.
#ifndef ORMID_API_HONEST_SAMPLING_H
#define ORMID_API_HONEST_SAMPLING_H

#include "api/solve_row.h"

namespace ormid::api {

// One non-empty row under the honest rule, by `method` (one of the five
// libraries' methods: the form's own, or the automatic choice's).
RowAnswer honest_sampling(MethodStates& s, const SharedForm& form, int method,
                          const RowForm& row, const Tolerances& t);

}  // namespace ormid::api

#endif
