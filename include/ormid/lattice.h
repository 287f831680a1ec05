/* Randomized lattice integrator of libormid-mvt and libormid-mvt2:
 * multivariate normal, Student t and non-central t rectangle probabilities
 * for up to 100 variables.
 *
 * Threads: calls may overlap; every routine that touches the library's
 * state (mvtdst_, mvkbrv_, mvkrsv_, mvuni_, mvints_, mvsubr_, mvsubr_0_,
 * mvchnv_, dllqrsvnmvt) holds its recursive lock for the whole call and
 * the others keep no state and take none; for parallel work run one
 * process per worker or use the reentrant library libormid (<ormid/ormid.h>);
 * forked workers draw the parent's numbers (README, "Threads and
 * processes").
 *
 * Every argument is passed by address; integers are 32-bit signed, reals
 * double. Arrays are counted from 1 in the descriptions below (element i is
 * at index i-1). Routines return 0 unless they compute a number.
 * Infinity codes: negative = both limits infinite; 0 = (-inf, upper];
 * 1 = [lower, +inf); 2 = [lower, upper]; codes above 2 are read as 2.
 * Packed correlations: strictly lower triangle row by row, (i, j) with
 * j < i at (i-1)(i-2)/2 + j. Packed matrices with diagonal ("cov"): (i, j)
 * with j <= i at i(i-1)/2 + j.
 * Status: 0 tolerance met; 1 budget spent first, or the estimate or its
 * error estimate is not a number (such a result never counts as met), or
 * (mvtdst_) the bias of a nearly dependent variable (below) alone misses
 * the tolerance;
 * 2 dimension (or, for mvkbrv_, the number of integrands) out of range,
 * or (mvtdst_) degrees of freedom above 100000, value 0 and error 1;
 * 3 correlation matrix not positive semidefinite, value 0 and error 1.
 * Degrees of freedom above 100000 are refused like the classic methods
 * refuse them: the t integrand costs O(nu) per point, and no tolerance a
 * host can ask for tells such a t from the normal case (nu = 0), which the
 * host can request directly. A single interval given with its lower
 * limit above its upper one (code 2) has probability 0.
 * The state (generator, integrand, driver, chi cache, ptblck_) is one per
 * library and per process. A setup (mvints_) and the evaluations after it
 * (mvsubr_) are separate calls that another thread's call can come
 * between; ptblck_ counts the latest mvtdst_ call of any thread.
 * Integrands of mvkbrv_ and mvkrsv_ run under the lock on the caller's
 * thread: they may call back into the library, but must not wait for
 * another thread that calls into it; an integration started from inside
 * one (mvkbrv_, mvtdst_, dllqrsvnmvt) integrates nothing and returns
 * status 2 with error 1 (mvtdst_: value 0).
 *
 * The batch function dllqrsvnmvt is declared in <ormid/batch.h>.
 */
#ifndef ORMID_LATTICE_H
#define ORMID_LATTICE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Integrand evaluations of the latest mvtdst_ call; 0 when no lattice rule ran. */
extern int ptblck_;

/* Integrand callback of mvkbrv_ and mvkrsv_: stores *nfun values at f for the
 * point x (*dim coordinates) of the unit cube; the return value is ignored. */
typedef int (*ormid_lattice_integrand)(int* dim, double* x, int* nfun, double* f);

/* Rectangle probability P(lower <= (X + dl)/s <= upper), X normal with
 * correlations corr, s = 1 (nu < 1) or sqrt(chi^2_nu/nu).
 * Error estimates: the lattice rule's is 3.5 standard errors of its
 * replicates. Replicates that all agree (sampled variance 0) count as exact
 * only when the integrand is the same at every point (no variable depends
 * on another and, for t, every finite limit is 0); otherwise the error is
 * the range the probability can still have, up to the smallest interval
 * probability of one central variable alone, and sampling goes on while
 * that misses the tolerance (an answer from sampling never has error 0).
 * In the t case the last coordinate is the chi variate, and probabilities
 * held at the smallest radial scales (t tails) sit in a sliver of it next
 * to 1 narrower than the points resolve (about 2 / evaluations): where the
 * integrand's departure across that sliver, along the centre of the other
 * coordinates (averaged over 31 lattice points and doubled when it is not
 * small), exceeds the estimate, it is added to the error estimate, and a
 * tolerance the sum misses is status 1.
 * A variable whose conditional variance falls below the factorization's
 * threshold (1e-6 i^2 at step i; |r| above about 0.999998 for a pair) is
 * joined to an earlier one as if exactly dependent. Two such variables are
 * solved by the bivariate formula with their own correlation. In larger
 * problems (and non-central t pairs) each joined row adds a bound of what
 * joining can change the probability by, sigma / (pi sd) per finite limit
 * (sigma: the dropped standard deviation, sd: that of the part kept), to
 * the error estimate; 0 for exactly dependent rows.
 * Two-variable closed forms: error 2e-16 for one variable or an exactly
 * dependent pair, 1e-15 for the bivariate normal; the bivariate t formula
 * reports its accuracy, 1e-15 for moderate limits and nu up to 72, larger
 * far in a tail (to about 1e-8), for large nu (nu eps / 16) and near |r| = 1,
 * and a value it leaves below 0 is 0.
 *   n       dimension, 1..100
 *   nu      degrees of freedom; below 1 = normal
 *   lower   n lower limits
 *   upper   n upper limits
 *   infi    n infinity codes
 *   corr    n(n-1)/2 packed correlations
 *   dl      n non-centralities
 *   maxevl  evaluation budget (the first pass of 496 always runs)
 *   epsabs  absolute tolerance
 *   epsrel  relative tolerance
 *   errest  out: error estimate (above)
 *   value   out: probability estimate
 *   status  out: status code (above) */
int mvtdst_(int* n, int* nu, double* lower, double* upper, int* infi, double* corr, double* dl,
            int* maxevl, double* epsabs, double* epsrel, double* errest, double* value,
            int* status);

/* Randomized Korobov lattice integration over the unit cube.
 *   dim        integration dimension, 1..100
 *   evals      in: >= 0 starts a new integration, < 0 continues the last
 *              one; out: evaluations used by this call
 *   maxevl     evaluation budget
 *   nfun       number of integrands, 1..5000
 *   integrand  callback
 *   epsabs     absolute tolerance
 *   epsrel     relative tolerance
 *   errest     out: error estimate of the integrand with the largest |estimate|
 *   value      in/out: nfun estimates (read when continuing)
 *   status     out: 0 met, 1 not met, 2 dim or nfun out of range, or
 *              called from inside a running integration (nothing integrated) */
int mvkbrv_(int* dim, int* evals, int* maxevl, int* nfun, ormid_lattice_integrand integrand,
            double* epsabs, double* epsrel, double* errest, double* value, int* status);

/* One randomly shifted and permuted application of a lattice rule.
 *   dim        dimension
 *   values     out: nfun means over the 2*size points (antithetic pairs)
 *   size       number of lattice points
 *   vk         dim generator fractions
 *   nfun       number of integrands
 *   integrand  callback
 *   x, r       scratch, dim doubles each
 *   pr         scratch, dim integers (a permutation of 1..dim)
 *   fs         scratch, nfun doubles */
int mvkrsv_(int* dim, double* values, int* size, double* vk, int* nfun,
            ormid_lattice_integrand integrand, double* x, double* r, int* pr, double* fs);

/* Next uniform number in (0, 1) of the library's generator (never reset). */
double mvuni_(void);

/* Problem reduction: drops doubly infinite variables, orders the others and
 * factors the correlations.
 *   n        dimension, at most 100 (above: nd = 0, status 2)
 *   lower, upper, dl, corr, infi   the problem, as for mvtdst_
 *   y        in/out: n expected values (scratch of the ordering)
 *   reorder  nonzero: choose the order; 0: keep the given order
 *   nd       out: number of variables with a finite limit
 *   a, b     out: n normalised lower and upper limits
 *   wdl      out: n normalised non-centralities
 *   cov      out: n(n+1)/2 packed normalised factor
 *   winfi    out: n working codes
 *   status   out: 0, or 3 for a matrix that is not positive semidefinite */
int mvsort_(int* n, double* lower, double* upper, double* dl, double* corr, int* infi, double* y,
            int* reorder, int* nd, double* a, double* b, double* wdl, double* cov, int* winfi,
            int* status);

/* Exchanges variables p < q of a, b, dl, infi and of the symmetric packed
 * matrix cov of order n (ignored unless 1 <= p < q <= n <= 100).
 *   p, q            the two variables
 *   a, b, dl, infi  n entries each
 *   n               order
 *   cov             n(n+1)/2 packed entries */
int mvswap_(int* p, int* q, double* a, double* b, double* dl, int* infi, int* n, double* cov);

/* Exchanges two doubles.
 *   x, y  the two numbers */
int mvsswp_(double* x, double* y);

/* Interval probability bounds of a standard normal variable.
 *   a, b   lower and upper limit
 *   infin  infinity code
 *   lower  out: Phi(a) (0 if the lower limit is infinite)
 *   upper  out: Phi(b) (1 if infinite), never below *lower */
int mvlims_(double* a, double* b, int* infin, double* lower, double* upper);

/* Density of the standard normal (nu <= 0; 0 for |x| >= 10) or of Student t.
 *   nu  degrees of freedom
 *   x   point */
double mvtdns_(int* nu, double* x);

/* Setup and integrand entries sharing the library's integrand state.
 *   selector  1: setup (arguments n, nu .. status); otherwise integrand
 *             (arguments n = integration dimension, x, nfun, fs)
 *   n         dimension (setup: 0..100, outside: status 2)
 *   x         point of the unit cube
 *   nfun      ignored (one value)
 *   fs        out: the value in fs[0]
 *   nu, corr, lower, upper, dl, infi   the problem, as for mvtdst_
 *   nd        out: integration dimension, 0 when answered in closed form
 *   value     out: closed-form value
 *   errest    out: closed-form error
 *   status    out: 0, 2 or 3 */
int mvsubr_0_(int* selector, int* n, double* x, int* nfun, double* fs, int* nu, double* corr,
              double* lower, double* upper, double* dl, int* infi, int* nd, double* value,
              double* errest, int* status);

/* Setup entry: mvsubr_0_ with selector 1 (note corr before the limits and
 * value before errest). Arguments as for mvsubr_0_. */
int mvints_(int* n, int* nu, double* corr, double* lower, double* upper, double* dl, int* infi,
            int* nd, double* value, double* errest, int* status);

/* Integrand entry: mvsubr_0_ with selector 0.
 *   dim   integration dimension of the last setup
 *   x     dim coordinates
 *   nfun  ignored
 *   fs    out: fs[0] = value (0 for a dim that does not fit the state) */
int mvsubr_(int* dim, double* x, int* nfun, double* fs);

/* Closed forms of a reduced problem (no finite limit, one or two variables).
 *   nd      in/out: rows; out 0 when answered, else the integration dimension
 *   nu      degrees of freedom
 *   a, b, dl, cov, infi   the reduced problem (changed)
 *   snu     out: sqrt(nu) when the t integrand will be used
 *   value   out: the answer when answered
 *   errest  out: its error
 *   status  in: setup status (above 0: value 0, error 1) */
int mvspcl_(int* nd, int* nu, double* a, double* b, double* dl, double* cov, int* infi,
            double* snu, double* value, double* errest, int* status);

/* Sequential conditioning integrand over the first rows of a reduced problem.
 *   rows   number of rows (at most 100; above: 0)
 *   x      coordinates, one per block
 *   r      scale of the limits
 *   dl, infi, a, b, cov   the reduced problem
 *   y      out: sampled block variables
 *   di, ei out: bounds of the last block
 *   ny     out: number of closed blocks */
double mvvlsb_(int* rows, double* x, double* r, double* dl, int* infi, double* a, double* b,
               double* cov, double* y, double* di, double* ei, int* ny);

/* Upper quantile of the chi distribution: the r with P(chi_nu > r) = p,
 * for every p in (0, 1), subnormal p included; p at or above 1 (or not a
 * number) gives 0, p at or below 0 gives infinity for nu >= 2 (9 for
 * nu <= 1, the normal quantile's end). Up to three Newton-type corrections
 * from a Wilson-Hilferty start give the quantile to their 1e-6 step where
 * they settle; where they do not (far in either tail, where the start or
 * the step loses its digits), a bracketed Newton search on the logarithm
 * of the smaller tail gives it to rounding.
 *   nu  degrees of freedom
 *   p   tail probability */
double mvchnv_(int* nu, double* p);

/* One Newton-type correction of a chi quantile estimate.
 *   lkn  log of the chi density's normalizing constant
 *   nu   degrees of freedom
 *   p    tail probability
 *   r    current estimate */
double mvchnc_(double* lkn, int* nu, double* p, double* r);

#ifdef __cplusplus
}
#endif

#endif
