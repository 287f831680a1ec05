// Per-row matrices and degrees of freedom of a batch. Each worker keeps the
// form (checked matrix, its correlations and scales, degrees of freedom) of
// the last matrix and df it used, and reforms only when a row asks for
// another, so rows grouped by matrix pay for its checks once per group and
// worker. A row's result depends only on its own matrix and df, never on
// which form the worker held before.
#ifndef ORMID_API_ROW_FORMS_H
#define ORMID_API_ROW_FORMS_H

#include <stdint.h>

#include "api/problem_form.h"
#include "ormid/ormid.h"

namespace ormid::api {

// What the batch gives per row, read once from a batch struct large enough
// to hold the fields.
struct PerRowInputs {
  bool used = false;              // matrices or df given per row
  int64_t matrices = 0;
  const double* covariances = nullptr;
  const double* correlations = nullptr;
  const int64_t* matrix_index = nullptr;
  const double* df = nullptr;
};

// Reads and checks the per-row fields (ORMID_OK or ORMID_ERR_MATRICES).
int read_per_row(const ormid_batch& batch, PerRowInputs& out);

struct RowFormCache {
  SharedForm form;
  double work[kMaxDimension * kMaxDimension];
  bool valid;
  int64_t matrix;  // matrix index of form, -1: the problem's
  double df;
  int code;        // what forming gave
};

// The problem the shared checks see when rows bring their own matrix or
// df: the matrix and df are left out (checked per row instead).
ormid_problem shared_part(const ormid_problem& problem, const PerRowInputs& per_row);

// The form of row i: *form is the shared form when the row brings nothing
// of its own, else the cache's, reformed when needed. Returns the code of
// forming (ORMID_OK, ORMID_ERR_MATRIX_INDEX, or a code of form_shared).
int form_for_row(const ormid_problem& problem, const SharedForm& shared,
                 const PerRowInputs& per_row, int64_t i, RowFormCache& cache,
                 const SharedForm** form);

}  // namespace ormid::api

#endif
