/* Shared pieces of the package's compiled code: the one context the
 * package keeps between calls, seeds read from R, and the small helpers
 * that turn R vectors into the pointers libormid reads.
 *
 * R calls into the package from one thread at a time, so one cached
 * context is enough; it keeps the batch worker states it allocated, which
 * makes a second call cheap. Nothing here raises an R error while a
 * library call is running. */
#ifndef ORMID_R_H
#define ORMID_R_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>
#include <stdint.h>

#include <ormid/ormid.h>

/* The cached context, reseeded to seed when it holds another one; raises
 * an R error (nothing allocated is lost) when no context can be made. */
ormid_context* ormid_r_context(uint64_t seed);
void ormid_r_context_release(void);

/* A seed given by R as a string of decimal digits (R's doubles hold
 * integers exactly only up to 2^53). */
uint64_t ormid_r_seed(SEXP seed);

/* NULL for R's NULL, else the doubles of x. */
const double* ormid_r_doubles_or_null(SEXP x);

/* The part of a problem every row shares: dimension n, method (R's NULL:
 * the default), mean, covariance or packed correlations (NULL: none) and
 * df. */
void ormid_r_problem(ormid_problem* problem, SEXP n, SEXP method, SEXP mean, SEXP covariance,
                     SEXP correlation, SEXP df);

/* Options from tolerances = c(abseps, releps, maxpts) and a thread count. */
void ormid_r_options(ormid_options* options, SEXP tolerances, int threads);

/* A list with the given names and elements (length of names). */
SEXP ormid_r_named_list(int count, const char** names, SEXP* values);

SEXP ormid_r_probability(SEXP n, SEXP method, SEXP upper, SEXP lower, SEXP mean_rows,
                         SEXP mean_vector, SEXP covariance, SEXP correlation, SEXP df,
                         SEXP delta, SEXP tolerances, SEXP seed, SEXP threads,
                         SEXP progress, SEXP cancel_after, SEXP log);
SEXP ormid_r_gradient(SEXP n, SEXP method, SEXP upper, SEXP lower, SEXP mean_rows,
                      SEXP mean_vector, SEXP covariance, SEXP correlation, SEXP df,
                      SEXP tolerances, SEXP seed, SEXP threads, SEXP progress,
                      SEXP cancel_after);
SEXP ormid_r_truncated(SEXP n, SEXP lower, SEXP upper, SEXP mean, SEXP covariance,
                       SEXP correlation, SEXP df, SEXP count, SEXP seed);
SEXP ormid_r_quantile(SEXP n, SEXP method, SEXP p, SEXP tail, SEXP mean, SEXP covariance,
                      SEXP correlation, SEXP df, SEXP tolerances, SEXP tolerance, SEXP seed);
SEXP ormid_r_bivariate(SEXP lower, SEXP upper, SEXP mean, SEXP sd, SEXP rho, SEXP df);
SEXP ormid_r_gauss_rule(SEXP family, SEXP n, SEXP alpha, SEXP beta);
SEXP ormid_r_sobol(SEXP dim, SEXP count, SEXP skip);
SEXP ormid_r_strerror(SEXP code);
SEXP ormid_r_version(void);
SEXP ormid_r_max_dimension(SEXP method);
SEXP ormid_r_call_overhead(SEXP n, SEXP upper, SEXP correlation, SEXP repeats);

#endif
