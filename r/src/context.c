/* The package's one context, its seeds, and small conversions. */
#include <errno.h>
#include <stdlib.h>

#include "ormid_r.h"

/* Keeps one library context alive between calls and turns R arguments into the structs and
   pointers the library reads. The static pointer is reused when its seed matches, reseeded when it
   differs, and replaced when reseeding fails. The problem and options helpers take the library's
   defaults first, then overwrite fields, storing pointers into R vectors rather than copies. */
static ormid_context* cached = NULL;

ormid_context* ormid_r_context(uint64_t seed) {
  if (cached != NULL && ormid_context_seed(cached) == seed) return cached;
  if (cached != NULL && ormid_context_reseed(cached, seed) == ORMID_OK) return cached;
  /* Clears the pointer before creating, so if Rf_error jumps out below, the next call finds NULL
     and not a freed context. */
  ormid_r_context_release();
  int code = ORMID_OK;
  cached = ormid_context_create(seed, &code);
  if (cached == NULL) Rf_error("ormid: cannot create a context: %s", ormid_strerror(code));
  return cached;
}

void ormid_r_context_release(void) {
  ormid_context_free(cached);
  cached = NULL;
}

uint64_t ormid_r_seed(SEXP seed) {
  /* The R code has checked that the string holds 1 to 20 decimal digits. */
  const char* text = CHAR(STRING_ELT(seed, 0));
  /* strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
     reject a valid seed. */
  errno = 0;
  char* end = NULL;
  unsigned long long value = strtoull(text, &end, 10);
  /* 18446744073709551615 passes; one more overflows and gives ERANGE. */
  if (errno == ERANGE || end == text || *end != '\0')
    Rf_errorcall(R_NilValue, "seed must be a whole number from 0 to 2^64 - 1, not %s", text);
  return (uint64_t)value;
}

/* The pointer is borrowed, so x must stay protected while it is used. */
const double* ormid_r_doubles_or_null(SEXP x) {
  return Rf_isNull(x) ? NULL : REAL(x);
}

void ormid_r_problem(ormid_problem* problem, SEXP n, SEXP method, SEXP mean, SEXP covariance,
                     SEXP correlation, SEXP df) {
  ormid_problem_init(problem);
  problem->dimension = Rf_asInteger(n);
  if (!Rf_isNull(method)) problem->method = Rf_asInteger(method);
  problem->mean = ormid_r_doubles_or_null(mean);
  problem->covariance = ormid_r_doubles_or_null(covariance);
  problem->correlation = ormid_r_doubles_or_null(correlation);
  problem->df = Rf_asReal(df);
}

void ormid_r_options(ormid_options* options, SEXP tolerances, int threads) {
  ormid_options_init(options);
  options->abseps = REAL(tolerances)[0];
  options->releps = REAL(tolerances)[1];
  options->maxpts = (int64_t)REAL(tolerances)[2];
  options->threads = threads;
}

/* The allocations here can trigger garbage collection, so callers keep the elements of values
   protected. */
SEXP ormid_r_named_list(int count, const char** names, SEXP* values) {
  SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
  SEXP labels = PROTECT(Rf_allocVector(STRSXP, count));
  for (int i = 0; i < count; ++i) {
    SET_VECTOR_ELT(list, i, values[i]);
    SET_STRING_ELT(labels, i, Rf_mkChar(names[i]));
  }
  Rf_setAttrib(list, R_NamesSymbol, labels);
  UNPROTECT(2);
  return list;
}

SEXP ormid_r_strerror(SEXP code) {
  return Rf_mkString(ormid_strerror(Rf_asInteger(code)));
}

SEXP ormid_r_version(void) {
  return Rf_mkString(ormid_version());
}

SEXP ormid_r_max_dimension(SEXP method) {
  return Rf_ScalarInteger(ormid_method_max_dimension(Rf_asInteger(method)));
}
