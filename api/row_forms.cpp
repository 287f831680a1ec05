/*
 * Decides which matrix and degrees of freedom each row of a batch is solved with. read_per_row
 * copies and checks the batch's pointers, shared_part strips from the problem what rows replace,
 * and form_for_row returns the shared form or the one in the worker's cache. The cache has no
 * initial values of its own, so valid must be false before its first row.
 */
#include "api/row_forms.h"

#include <stddef.h>

#include "api/call_checks.h"

namespace ormid::api {

int read_per_row(const ormid_batch& batch, PerRowInputs& out) {
  out = PerRowInputs();
  // A batch struct of the first version has no per-row fields.
  if (!holds(&batch, offsetof(ormid_batch, df) + sizeof(const double*))) return ORMID_OK;
  out.matrices = batch.matrices;
  out.covariances = batch.covariances;
  out.correlations = batch.correlations;
  out.matrix_index = batch.matrix_index;
  out.df = batch.df;
  if (out.matrices < 0) return ORMID_ERR_MATRICES;
  if (out.matrices == 0) {
    if (out.covariances || out.correlations || out.matrix_index) return ORMID_ERR_MATRICES;
  } else {
    if (!out.covariances && !out.correlations) return ORMID_ERR_MATRICES;
    // Without an index row i takes matrix i, so there must be one per row. With an index, 3
    // matrices can serve 1000 rows.
    if (!out.matrix_index && out.matrices < batch.rows) return ORMID_ERR_MATRICES;
  }
  out.used = out.matrices > 0 || out.df != nullptr;
  return ORMID_OK;
}

ormid_problem shared_part(const ormid_problem& problem, const PerRowInputs& per_row) {
  ormid_problem shared = problem;
  if (per_row.matrices > 0) {
    shared.covariance = nullptr;
    shared.correlation = nullptr;
  }
  if (per_row.df) shared.df = 1;  // accepted by every method
  return shared;
}

int form_for_row(const ormid_problem& problem, const SharedForm& shared,
                 const PerRowInputs& per_row, int64_t i, RowFormCache& cache,
                 const SharedForm** form) {
  *form = &shared;
  if (!per_row.used) return ORMID_OK;
  int64_t matrix = -1;
  if (per_row.matrices > 0) {
    matrix = per_row.matrix_index ? per_row.matrix_index[i] : i;
    if (matrix < 0 || matrix >= per_row.matrices) return ORMID_ERR_MATRIX_INDEX;
  }
  const double df = per_row.df ? per_row.df[i] : problem.df;
  // A failed forming is cached as well, so later rows with the same matrix and df get its code
  // without another attempt.
  if (!(cache.valid && cache.matrix == matrix && cache.df == df)) {
    ormid_problem own = problem;
    own.df = df;
    if (matrix >= 0) {
      const int64_t n = problem.dimension;
      own.covariance = per_row.covariances ? per_row.covariances + matrix * n * n : nullptr;
      // Covariances win when both are given. For n = 4, matrix 2 starts at 32 among covariances
      // and at 12 among packed correlations.
      own.correlation =
          per_row.covariances ? nullptr : per_row.correlations + matrix * (n * (n - 1) / 2);
    }
    cache.code = form_shared(own, cache.form, cache.work);
    cache.valid = true;
    cache.matrix = matrix;
    cache.df = df;
  }
  *form = &cache.form;
  return cache.code;
}

}  // namespace ormid::api
