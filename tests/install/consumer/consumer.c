/* Links the installed libraries and calls them through their headers. */
#include <ormid/batch.h>
#include <ormid/ormid.h>
#include <ormid/quad.h>
#include <ormid/sobol.h>
#include <stdio.h>

int main(void) {
  /* Bivariate normal orthant at r = 0.5: 1/3. */
  double nrow = 1, nu = 0, l1 = 0, u1 = 0, l2 = 0, u2 = 0, c1 = 0, c2 = 0, r = 0.5, value = 0;
  dllmvbvt(&nrow, &nu, &l1, &u1, &l2, &u2, &c1, &c2, &r, &value);
  printf("bvn %.12f\n", value);

  /* Two-point rule of the uniform density on (0, 1): 1/2 -+ 1/(2 sqrt 3). */
  double n = 2, alf = 0, bet = 0, x[2] = {0, 0}, w[2] = {0, 0};
  dllJacobi(&n, &alf, &bet, x, w);
  printf("jacobi %.12f %.12f %.12f %.12f\n", x[0], x[1], w[0], w[1]);

  /* The first Sobol point. */
  double start = -1, dim = 2, point[2] = {0, 0};
  dllsobol(&start, point);
  dllsobol(&dim, point);
  printf("sobol %g %g\n", point[0], point[1]);

  /* libormid: P(X <= 0) for a standard normal X. */
  double zero = 0, half = 0;
  ormid_univariate_cdf(1, &zero, NULL, NULL, 0, &half);
  printf("ormid %s %g\n", ormid_version(), half);
  return 0;
}
