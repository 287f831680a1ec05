/* Bivariate probabilities, Gauss rules and Sobol points: no context, no
 * seed, nothing kept between calls. */
#include "ormid_r.h"

/* lower, upper, mean, sd: count*2 pairs (or NULL); rho: count. Returns
 * list(value, code). */
SEXP ormid_r_bivariate(SEXP lower, SEXP upper, SEXP mean, SEXP sd, SEXP rho, SEXP df) {
  const R_xlen_t count = XLENGTH(rho);
  SEXP value = PROTECT(Rf_allocVector(REALSXP, count));
  int code = ormid_bivariate_cdf((size_t)count, ormid_r_doubles_or_null(lower),
                                 ormid_r_doubles_or_null(upper), ormid_r_doubles_or_null(mean),
                                 ormid_r_doubles_or_null(sd), REAL(rho), Rf_asReal(df),
                                 REAL(value));
  const char* names[] = {"value", "code"};
  SEXP values[] = {value, PROTECT(Rf_ScalarInteger(code))};
  SEXP out = ormid_r_named_list(2, names, values);
  UNPROTECT(2);
  return out;
}

/* Returns list(node, weight, w0, w1, code) of the free nodes. */
SEXP ormid_r_gauss_rule(SEXP family, SEXP n, SEXP alpha, SEXP beta) {
  const int size = Rf_asInteger(n);
  SEXP node = PROTECT(Rf_allocVector(REALSXP, size));
  SEXP weight = PROTECT(Rf_allocVector(REALSXP, size));
  double w0 = 0.0, w1 = 0.0;
  int code = ormid_gauss_rule(Rf_asInteger(family), size, Rf_asReal(alpha), Rf_asReal(beta),
                              REAL(node), REAL(weight), &w0, &w1);
  const char* names[] = {"node", "weight", "w0", "w1", "code"};
  SEXP values[] = {node, weight, PROTECT(Rf_ScalarReal(w0)), PROTECT(Rf_ScalarReal(w1)),
                   PROTECT(Rf_ScalarInteger(code))};
  SEXP out = ormid_r_named_list(5, names, values);
  UNPROTECT(5);
  return out;
}

/* count points after the first skip, as a count x dim matrix (R's column
 * order: the library writes rows, which are transposed here). */
SEXP ormid_r_sobol(SEXP dim, SEXP count, SEXP skip) {
  const int dimension = Rf_asInteger(dim);
  const R_xlen_t points = (R_xlen_t)Rf_asReal(count);
  SEXP out = PROTECT(Rf_allocMatrix(REALSXP, points, dimension));
  double* rows = (double*)R_alloc(points > 0 ? points * dimension : 1, sizeof(double));
  int code = ORMID_OK;
  ormid_sobol* sobol = ormid_sobol_create(dimension, &code);
  if (sobol == NULL) Rf_error("ormid: cannot create a Sobol generator: %s", ormid_strerror(code));
  code = ormid_sobol_skip(sobol, (uint64_t)Rf_asReal(skip));
  size_t written = 0;
  if (code == ORMID_OK) code = ormid_sobol_fill(sobol, (size_t)points, rows, &written);
  ormid_sobol_free(sobol);
  if (code != ORMID_OK) Rf_errorcall(R_NilValue, "count: %s", ormid_strerror(code));
  double* columns = REAL(out);
  for (R_xlen_t i = 0; i < points; ++i)
    for (int j = 0; j < dimension; ++j) columns[i + (R_xlen_t)j * points] = rows[i * dimension + j];
  UNPROTECT(1);
  return out;
}
