/* Rectangle probabilities through the library's parallel batch.
 *
 * Every call, one rectangle or many, is one batch: row r draws from stream
 * r of the seed, so a row's value does not depend on the threads or on the
 * other rows, and the same seed gives what the Python package gives.
 *
 * Interrupts: a batch of more than one row runs with a progress callback,
 * which the library calls from this (R's) thread between waits while its
 * workers integrate. The callback looks at R's interrupt flag inside
 * R_ToplevelExec, so that R's jump on an interrupt ends in that frame and
 * never crosses the library's; it then asks the library to cancel, the
 * batch returns once the rows already started are done, and the R code
 * signals the interrupt after everything here is released. */
#include <string.h>

#include "ormid_r.h"

typedef struct {
  SEXP update;        /* R function(done, total) drawing a bar, or R_NilValue */
  int interrupted;    /* an interrupt (or an error in update) was seen */
  int calls;          /* callbacks so far */
  int cancel_after;   /* test hook: cancel at this callback (< 0: never) */
  double done, total;
} Progress;

static void check_interrupt(void* data) {
  Progress* progress = (Progress*)data;
  R_CheckUserInterrupt();
  if (progress->update != R_NilValue) {
    SEXP done = PROTECT(Rf_ScalarReal(progress->done));
    SEXP total = PROTECT(Rf_ScalarReal(progress->total));
    SEXP call = PROTECT(Rf_lang3(progress->update, done, total));
    Rf_eval(call, R_GlobalEnv);
    UNPROTECT(3);
  }
}

static int on_progress(void* user, int64_t done, int64_t total) {
  Progress* progress = (Progress*)user;
  if (progress->interrupted) return 1;
  progress->done = (double)done;
  progress->total = (double)total;
  ++progress->calls;
  if (progress->cancel_after >= 0 && progress->calls > progress->cancel_after) {
    progress->interrupted = 1;
    return 1;
  }
  if (!R_ToplevelExec(check_interrupt, progress)) {
    progress->interrupted = 1;
    return 1;
  }
  return 0;
}

/* Points the options' callback at progress, which draws with update (or
 * R_NilValue) and checks R's interrupt flag. Every call reports, a single
 * row too: it runs on this thread and reports from inside the row, so that
 * an interrupt stops it at any budget. */
static void attach_progress(ormid_options* options, Progress* progress, SEXP update,
                            SEXP cancel_after) {
  memset(progress, 0, sizeof *progress);
  progress->update = update;
  progress->cancel_after = Rf_asInteger(cancel_after);
  options->progress = on_progress;
  options->progress_user = progress;
  options->progress_interval = 0.02;
}

/* n: variables; upper: rows*n row-major; lower, mean_rows: the same or
 * NULL; mean_vector: n or NULL; covariance: n*n row-major or NULL;
 * correlation: packed or NULL; tolerances: c(abseps, releps, maxpts);
 * threads: 0 = every core; progress: NULL or the bar's update function;
 * log: TRUE for log P and its error (the log-probability batch).
 * Returns list(value, error, status, evaluations, method, code). */
SEXP ormid_r_probability(SEXP n, SEXP method, SEXP upper, SEXP lower, SEXP mean_rows,
                         SEXP mean_vector, SEXP covariance, SEXP correlation, SEXP df,
                         SEXP delta, SEXP tolerances, SEXP seed, SEXP threads,
                         SEXP progress_update, SEXP cancel_after, SEXP log) {
  const int dimension = Rf_asInteger(n);
  const R_xlen_t rows = dimension > 0 ? XLENGTH(upper) / dimension : 0;
  const uint64_t seed_value = ormid_r_seed(seed);

  SEXP value = PROTECT(Rf_allocVector(REALSXP, rows));
  SEXP error = PROTECT(Rf_allocVector(REALSXP, rows));
  SEXP status = PROTECT(Rf_allocVector(INTSXP, rows));
  SEXP evaluations = PROTECT(Rf_allocVector(REALSXP, rows));
  SEXP answered = PROTECT(Rf_allocVector(INTSXP, rows));
  int64_t* counts = (int64_t*)R_alloc(rows > 0 ? rows : 1, sizeof(int64_t));

  ormid_problem problem;
  ormid_r_problem(&problem, n, method, mean_vector, covariance, correlation, df);
  problem.noncentrality = ormid_r_doubles_or_null(delta);

  ormid_options options;
  ormid_r_options(&options, tolerances, Rf_asInteger(threads));

  ormid_batch batch;
  ormid_batch_init(&batch);
  batch.rows = rows;
  batch.upper = REAL(upper);
  batch.lower = ormid_r_doubles_or_null(lower);
  batch.mean = ormid_r_doubles_or_null(mean_rows);
  batch.value = REAL(value);
  batch.error = REAL(error);
  batch.status = INTEGER(status);
  batch.evaluations = counts;

  Progress progress;
  attach_progress(&options, &progress, progress_update, cancel_after);

  ormid_context* context = ormid_r_context(seed_value);
  int code;
  if (Rf_asLogical(log) == TRUE) {
    ormid_log_batch log_batch;
    ormid_log_batch_init(&log_batch);
    log_batch.rows = batch.rows;
    log_batch.upper = batch.upper;
    log_batch.lower = batch.lower;
    log_batch.mean = batch.mean;
    log_batch.log_value = batch.value;
    log_batch.log_error = batch.error;
    log_batch.status = batch.status;
    log_batch.evaluations = counts;
    log_batch.method = INTEGER(answered);
    code = ormid_log_probability_batch(context, &problem, &log_batch, &options);
  } else {
    code = ormid_probability_batch(context, &problem, &batch, &options);
    for (R_xlen_t i = 0; i < rows; ++i) INTEGER(answered)[i] = problem.method;
  }
  for (R_xlen_t i = 0; i < rows; ++i) REAL(evaluations)[i] = (double)counts[i];

  const char* names[] = {"value", "error", "status", "evaluations", "method", "code"};
  SEXP values[] = {value, error, status, evaluations, answered,
                   PROTECT(Rf_ScalarInteger(code))};
  SEXP out = ormid_r_named_list(6, names, values);
  UNPROTECT(6);
  return out;
}

/* Gradients of log P through the library's gradient batch, with the same
 * progress and interrupt handling. Arguments as ormid_r_probability (no
 * non-centralities). Returns list(value, error, status, evaluations,
 * d_lower, d_upper, d_mean, d_cov, e_lower, e_upper, e_mean, e_cov, code),
 * the d_* and e_* arrays row-major (rows*n, rows*n*n). */
SEXP ormid_r_gradient(SEXP n, SEXP method, SEXP upper, SEXP lower, SEXP mean_rows,
                      SEXP mean_vector, SEXP covariance, SEXP correlation, SEXP df,
                      SEXP tolerances, SEXP seed, SEXP threads, SEXP progress_update,
                      SEXP cancel_after) {
  const int dimension = Rf_asInteger(n);
  const R_xlen_t rows = dimension > 0 ? XLENGTH(upper) / dimension : 0;
  const uint64_t seed_value = ormid_r_seed(seed);
  const R_xlen_t vector = rows * dimension, matrix = vector * dimension;

  const char* names[] = {"value",   "error",   "status",  "evaluations", "d_lower",
                         "d_upper", "d_mean",  "d_cov",   "e_lower",     "e_upper",
                         "e_mean",  "e_cov",   "code"};
  SEXP values[13];
  values[0] = PROTECT(Rf_allocVector(REALSXP, rows));
  values[1] = PROTECT(Rf_allocVector(REALSXP, rows));
  values[2] = PROTECT(Rf_allocVector(INTSXP, rows));
  values[3] = PROTECT(Rf_allocVector(REALSXP, rows));
  for (int k = 4; k < 12; ++k)
    values[k] = PROTECT(Rf_allocVector(REALSXP, (k == 7 || k == 11) ? matrix : vector));
  int64_t* counts = (int64_t*)R_alloc(rows > 0 ? rows : 1, sizeof(int64_t));

  ormid_problem problem;
  ormid_r_problem(&problem, n, method, mean_vector, covariance, correlation, df);

  ormid_options options;
  ormid_r_options(&options, tolerances, Rf_asInteger(threads));

  ormid_gradient_batch batch;
  ormid_gradient_batch_init(&batch);
  batch.rows = rows;
  batch.upper = REAL(upper);
  batch.lower = ormid_r_doubles_or_null(lower);
  batch.mean = ormid_r_doubles_or_null(mean_rows);
  batch.log_value = REAL(values[0]);
  batch.log_error = REAL(values[1]);
  batch.status = INTEGER(values[2]);
  batch.evaluations = counts;
  batch.d_lower = REAL(values[4]);
  batch.d_upper = REAL(values[5]);
  batch.d_mean = REAL(values[6]);
  batch.d_cov = REAL(values[7]);
  batch.e_lower = REAL(values[8]);
  batch.e_upper = REAL(values[9]);
  batch.e_mean = REAL(values[10]);
  batch.e_cov = REAL(values[11]);

  Progress progress;
  attach_progress(&options, &progress, progress_update, cancel_after);

  ormid_context* context = ormid_r_context(seed_value);
  int code = ormid_log_probability_gradient_batch(context, &problem, &batch, &options);
  for (R_xlen_t i = 0; i < rows; ++i) REAL(values[3])[i] = (double)counts[i];
  values[12] = PROTECT(Rf_ScalarInteger(code));
  SEXP out = ormid_r_named_list(13, names, values);
  UNPROTECT(13);
  return out;
}
