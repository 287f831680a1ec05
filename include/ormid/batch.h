/* Batch entry points of the multivariate libraries.
 *
 * Threads: calls may overlap; each batch call holds its library's lock for
 * the whole batch, so overlapping calls take turns (dllmvbvt keeps no state
 * and takes none); for parallel work run one process per worker or use the
 * reentrant library libormid (<ormid/ormid.h>); forked workers draw the
 * parent's numbers (README, "Threads and processes").
 *
 * Host convention: every argument is the address of a double or of the
 * first element of an array of doubles. Counts, degrees of freedom, budgets
 * and infinity codes are truncated toward zero to 32-bit integers (a value
 * that is not a number becomes 0, values beyond the 32-bit range saturate).
 * Limits and codes are row-major: element j of row i is at i*n + j.
 * Infinity codes: negative = both limits infinite, 0 = (-inf, upper],
 * 1 = [lower, +inf), 2 = [lower, upper].
 * Each function returns 0, or 1 (with no output written) when its row
 * buffers cannot be allocated.
 *
 * libormid-mvt exports every function below under its plain name;
 * libormid-mvt1 exports the four classic methods with a leading underscore
 * (_dllranmvt, _dllkromvt, _dllsadmvt, _dllsphmvt); libormid-mvt2 exports
 * dllqrsvnmvt and dllmvbvt.
 */
#ifndef ORMID_BATCH_H
#define ORMID_BATCH_H

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments of the four classic-method batch functions, in order:
 *   nrow    number of rows (problems)
 *   n       dimension shared by every row (1..20; 1..50 for dllsphmvt)
 *   nu      degrees of freedom (integer, at least 1)
 *   lower   nrow*n lower limits
 *   upper   nrow*n upper limits
 *   infi    nrow*n infinity codes
 *   corr    n(n-1)/2 packed strictly-lower correlations, row by row
 *   maxevl  maximum number of integrand evaluations per row
 *   epsabs  absolute error tolerance
 *   epsrel  relative error tolerance
 *   errest  out: nrow error estimates
 *   value   out: nrow probability estimates
 *   status  out: nrow status codes (0 tolerance met, 1 budget spent,
 *           2 dimension or degrees of freedom out of range, 3 correlation
 *           matrix of the variables with a finite limit not positive
 *           semidefinite; 2 and 3 come with value 0 and error 1)
 */
int dllranmvt(double* nrow, double* n, double* nu, double* lower, double* upper, double* infi,
              double* corr, double* maxevl, double* epsabs, double* epsrel, double* errest,
              double* value, double* status);
int dllkromvt(double* nrow, double* n, double* nu, double* lower, double* upper, double* infi,
              double* corr, double* maxevl, double* epsabs, double* epsrel, double* errest,
              double* value, double* status);
int dllsadmvt(double* nrow, double* n, double* nu, double* lower, double* upper, double* infi,
              double* corr, double* maxevl, double* epsabs, double* epsrel, double* errest,
              double* value, double* status);
int dllsphmvt(double* nrow, double* n, double* nu, double* lower, double* upper, double* infi,
              double* corr, double* maxevl, double* epsabs, double* epsrel, double* errest,
              double* value, double* status);

/* Randomized lattice integrator: as above with
 *   n       dimension (1..100)
 *   nu      degrees of freedom; below 1 selects the normal distribution
 *   dl      n non-centralities, after corr
 *   status  0 tolerance met, 1 budget spent, 2 dimension out of range,
 *           3 correlation matrix not positive semidefinite
 */
int dllqrsvnmvt(double* nrow, double* n, double* nu, double* lower, double* upper, double* infi,
                double* corr, double* dl, double* maxevl, double* epsabs, double* epsrel,
                double* errest, double* value, double* status);

/* Bivariate rectangle probabilities, one per row, each as mvbvt_ gives it
 * (<ormid/distributions.h>): in [0, 1], 0 for an empty interval. There is
 * no status: degrees of freedom above 100000 give not-a-number in every
 * row (at once), and the function still returns 0.
 *   nrow            number of rows
 *   nu              degrees of freedom shared by all rows; below 1 = normal,
 *                   1..100000 Student t, above 100000 refused (NaN)
 *   lower1, upper1  nrow limits of the first variable
 *   lower2, upper2  nrow limits of the second variable
 *   infi1, infi2    nrow infinity codes of each variable
 *   corr            nrow correlations, one per row
 *   value           out: nrow probabilities
 */
int dllmvbvt(double* nrow, double* nu, double* lower1, double* upper1, double* lower2,
             double* upper2, double* infi1, double* infi2, double* corr, double* value);

#ifdef __cplusplus
}
#endif

#endif
