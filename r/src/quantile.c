/* Equicoordinate quantiles, one library call per probability. Every trial
 * value uses stream 0 of the seed (common random numbers), so the cached
 * context serves every probability of a call. */
#include "ormid_r.h"

/* Returns list(quantile, error, probability, status, code, at): code is
 * the first error code, at the (1-based) probability that gave it. */
SEXP ormid_r_quantile(SEXP n, SEXP method, SEXP p, SEXP tail, SEXP mean, SEXP covariance,
                      SEXP correlation, SEXP df, SEXP tolerances, SEXP tolerance, SEXP seed) {
  const R_xlen_t count = XLENGTH(p);
  const uint64_t seed_value = ormid_r_seed(seed);
  SEXP quantile = PROTECT(Rf_allocVector(REALSXP, count));
  SEXP error = PROTECT(Rf_allocVector(REALSXP, count));
  SEXP probability = PROTECT(Rf_allocVector(REALSXP, count));
  SEXP status = PROTECT(Rf_allocVector(INTSXP, count));

  ormid_problem problem;
  ormid_r_problem(&problem, n, method, mean, covariance, correlation, df);

  ormid_options options;
  ormid_r_options(&options, tolerances, 1);

  ormid_context* context = ormid_r_context(seed_value);
  int code = ORMID_OK;
  R_xlen_t at = 0;
  for (R_xlen_t i = 0; i < count; ++i) {
    ormid_quantile_result result;
    ormid_quantile_result_init(&result);
    code = ormid_quantile(context, &problem, REAL(p)[i], Rf_asInteger(tail),
                          Rf_asReal(tolerance), &options, &result);
    if (code != ORMID_OK) {
      at = i + 1;
      break;
    }
    REAL(quantile)[i] = result.quantile;
    REAL(error)[i] = result.error;
    REAL(probability)[i] = result.probability;
    INTEGER(status)[i] = result.status;
  }

  const char* names[] = {"quantile", "error", "probability", "status", "code", "at"};
  SEXP values[] = {quantile, error, probability, status, PROTECT(Rf_ScalarInteger(code)),
                   PROTECT(Rf_ScalarReal((double)at))};
  SEXP out = ormid_r_named_list(6, names, values);
  UNPROTECT(6);
  return out;
}
