/* Routine-level exports of the classic t methods (libormid-mvt; libormid-mvt1
 * exports fncmvt_0_, phinv_ and stdjac_ of these).
 *
 * Threads: calls may overlap; fncmvt_0_, stdjac_ and stdinv_ hold the
 * library's lock for their call (mvtsrt_ and phinv_ keep no state and take
 * none), but a setup and the evaluations after it are separate calls that
 * another thread's setup can come between; for parallel work run one
 * process per worker or use the reentrant library libormid (<ormid/ormid.h>).
 *
 * Routine convention: every argument by address; integers are 32-bit signed,
 * reals double; arrays are counted from 1 in the descriptions below (element
 * i is at index i - 1). Infinity codes: negative = both limits infinite,
 * 0 = (-inf, upper], 1 = [lower, +inf), 2 = [lower, upper].
 * Packed correlations: the strictly lower triangle row by row,
 * n(n - 1)/2 values. Packed factor: the lower triangle with diagonal row by
 * row, n(n + 1)/2 values.
 * Degrees of freedom are integers of at least 1; below 1 the t functions
 * return not-a-number.
 * The routines share the library's state with its classic methods.
 */
#ifndef ORMID_CLASSIC_H
#define ORMID_CLASSIC_H

/* Budgets of the crude Monte Carlo and Korobov methods (ranmvt_ and
 * kromvt_, batch functions dllranmvt and dllkromvt): the first batch is
 * always spent, whatever maxevl (0 included), and the budget only bounds
 * the batches after it. That batch is 10 n^2 + 25 antithetic pairs of
 * points for the crude method and 16 randomly shifted passes of the
 * 173-point rule (5536 integrand values) for the Korobov method. An
 * integrand value costs more as n and nu grow (its t functions run about
 * nu/2 steps per variable), so at n = 20 and nu = 100000 one row takes
 * over a minute (83 s measured) even with maxevl = 0: the work per row is
 * bounded by n and nu, not by maxevl alone.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Separation-of-variables integrand of the classic methods, two entries.
 *   selector  1 = setup; any other value = integrand value
 *   n         setup: dimension (at most 20); integrand: number of
 *             coordinates of x (the reduced dimension minus 1, at most 19)
 *   x         integrand: the point of the unit cube; setup: unused (may be null)
 *   nu        setup: degrees of freedom (1..100000)
 *   corr      setup: packed correlations
 *   lower     setup: n lower limits
 *   upper     setup: n upper limits
 *   infi      setup: n infinity codes
 *   infis     setup, out: number of variables with both limits infinite
 *   d         setup, out: lower-tail probability of the first reordered
 *             variable (not written when every variable is doubly infinite)
 *   e         setup, out: its upper-limit probability (likewise)
 * Returns: setup 0 (2 when n > 20 or nu is outside 1..100000, and then
 * nothing is changed; 3 when the correlation matrix of the variables with a
 * finite limit is not positive semidefinite, and the integrand is then
 * without meaning). A variable that is an exact linear function of
 * variables placed before it (a correlation of exactly 1, say) becomes a
 * constraint on those and is counted in infis with the doubly infinite
 * ones, so n - infis is always the number of variables left to integrate;
 * d and e then include its constraint on the first variable;
 * integrand: its value at x for the latest setup. Its n is the number of
 * coordinates of x and must be n - infis - 1 with the n and infis of that
 * setup (infis as the setup returned it, dependent variables included, not
 * as counted from the codes); n below 1 gives e - d. A larger n (more
 * than 19, or more coordinates than the setup has integration variables
 * after the first, or any n >= 1 before a setup) gives not-a-number.
 */
double fncmvt_0_(int* selector, int* n, double* x, int* nu, double* corr, double* lower,
                 double* upper, int* infi, int* infis, double* d, double* e);

/* Problem reduction: drops doubly infinite variables to the end, reorders
 * the rest (smallest conditional interval probability first), factors the
 * correlation matrix in that order and scales rows and limits. Returns 0.
 *   n      dimension
 *   nu     degrees of freedom (at least 1)
 *   lower  n lower limits
 *   upper  n upper limits
 *   corr   packed correlations
 *   infi   n input infinity codes
 *   y      out: n working values (expected values of the placed variables)
 *   infis  out: number of doubly infinite variables
 *   a      out: n scaled lower limits in the new order
 *   b      out: n scaled upper limits in the new order
 *   info   out: n infinity codes in the new order
 *   cov    out: n(n + 1)/2 packed factor, rows scaled to a unit diagonal;
 *          a row with no conditional deviation left (an exact linear
 *          function of the rows before it) keeps its undivided entries and
 *          0 on the diagonal
 *   d      out: lower-tail probability of the first variable (not written
 *          when infis = n)
 *   e      out: its upper-limit probability (likewise)
 */
int mvtsrt_(int* n, int* nu, double* lower, double* upper, double* corr, int* infi, double* y,
            int* infis, double* a, double* b, int* info, double* cov, double* d, double* e);

/* Standard normal quantile; -8.5 for p <= 0, 8.5 for p >= 1 or not a number.
 *   p  probability
 */
double phinv_(double* p);

/* Reciprocal 1/f(t) of the Student t density f.
 *   nu  degrees of freedom (at least 1)
 *   t   point
 */
double stdjac_(int* nu, double* t);

/* Student t quantile: t with P(T <= t) = q for 0 < q < 1; a large finite
 * value with the sign of q - 0.5 otherwise.
 *   nu  degrees of freedom (at least 1)
 *   q   probability
 */
double stdinv_(int* nu, double* q);

#ifdef __cplusplus
}
#endif

#endif
