/* The README's example of libormid, compiled as C89 and run as a test. */
#include <stdio.h>

#include "ormid/ormid.h"

int main(void) {
  /* P(X <= (1, 2, 0.5)) for X with mean (0, 1, 0) and a covariance. */
  const double cov[9] = {1.0, 0.5, 0.2,
                         0.5, 2.0, 0.3,
                         0.2, 0.3, 1.5};
  const double mean[3] = {0.0, 1.0, 0.0};
  const double upper[3] = {1.0, 2.0, 0.5};
  int error;
  ormid_problem problem;
  ormid_options options;
  ormid_result result;
  ormid_context* context = ormid_context_create(2024, &error);
  if (!context) return 1;
  ormid_problem_init(&problem);
  problem.dimension = 3;
  problem.upper = upper;          /* lower NULL: all -inf */
  problem.mean = mean;
  problem.covariance = cov;
  problem.df = 0;                 /* normal; e.g. 5 for Student t */
  ormid_options_init(&options);   /* abseps 1e-4, maxpts 1e6 */
  ormid_result_init(&result);
  error = ormid_probability(context, &problem, &options, &result);
  if (error != ORMID_OK) {
    printf("error: %s\n", ormid_strerror(error));
    ormid_context_free(context);
    return 1;
  }
  printf("value = %.6f  error = %.1e  status = %d\n", result.value, result.error, result.status);
  ormid_context_free(context);
  return result.status == ORMID_STATUS_MET && result.value > 0.3 && result.value < 0.5 ? 0 : 1;
}
