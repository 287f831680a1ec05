/* Draws of a normal or t vector given a rectangle: the library's exact
 * accept-reject sampler, draw i from its own stream of the seed. */
#include "ormid_r.h"

/* Returns list(draws = count x n matrix, code, acceptance). */
SEXP ormid_r_truncated(SEXP n, SEXP lower, SEXP upper, SEXP mean, SEXP covariance,
                       SEXP correlation, SEXP df, SEXP count, SEXP seed) {
  const int dimension = Rf_asInteger(n);
  const R_xlen_t draws = (R_xlen_t)Rf_asReal(count);
  const uint64_t seed_value = ormid_r_seed(seed);
  SEXP out = PROTECT(Rf_allocMatrix(REALSXP, draws, dimension));
  double* rows = (double*)R_alloc(draws > 0 ? draws * dimension : 1, sizeof(double));

  ormid_problem problem;
  ormid_r_problem(&problem, n, R_NilValue, mean, covariance, correlation, df);
  problem.lower = ormid_r_doubles_or_null(lower);
  problem.upper = ormid_r_doubles_or_null(upper);

  ormid_sample_info info;
  ormid_sample_info_init(&info);
  ormid_context* context = ormid_r_context(seed_value);
  int code = ormid_truncated_sample(context, &problem, (int64_t)draws, rows, &info);
  double* columns = REAL(out);
  if (code == ORMID_OK) {
    for (R_xlen_t i = 0; i < draws; ++i)
      for (int j = 0; j < dimension; ++j)
        columns[i + (R_xlen_t)j * draws] = rows[i * dimension + j];
  }
  const char* names[] = {"draws", "code", "acceptance"};
  SEXP values[] = {out, PROTECT(Rf_ScalarInteger(code)),
                   PROTECT(Rf_ScalarReal(info.acceptance_rate))};
  SEXP list = ormid_r_named_list(3, names, values);
  UNPROTECT(3);
  return list;
}
