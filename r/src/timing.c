/* The library's own time for one small batch call, measured here so that
 * the cost of the R layer can be given against it (the benchmark script
 * inst/benchmarks/overhead.R). */
#include <time.h>

#include "ormid_r.h"

static double seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

/* Seconds per call of ormid_probability_batch for one rectangle of n
 * variables with the packed correlations, seed 0 and the default options,
 * through the package's context (as mvn_cdf makes it). */
SEXP ormid_r_call_overhead(SEXP n, SEXP upper, SEXP correlation, SEXP repeats) {
  ormid_problem problem;
  ormid_problem_init(&problem);
  problem.dimension = Rf_asInteger(n);
  problem.correlation = ormid_r_doubles_or_null(correlation);
  ormid_options options;
  ormid_options_init(&options);
  double value, error;
  int status;
  int64_t evaluations;
  ormid_batch batch;
  ormid_batch_init(&batch);
  batch.rows = 1;
  batch.upper = REAL(upper);
  batch.value = &value;
  batch.error = &error;
  batch.status = &status;
  batch.evaluations = &evaluations;
  ormid_context* context = ormid_r_context(0);
  const int count = Rf_asInteger(repeats);
  const double start = seconds();
  for (int i = 0; i < count; ++i) ormid_probability_batch(context, &problem, &batch, &options);
  return Rf_ScalarReal((seconds() - start) / count);
}
