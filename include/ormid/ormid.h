/* libormid: the reentrant C interface of the ormid numerical routines.
 *
 * What it computes
 *   Multivariate normal and Student t rectangle probabilities (five
 *   integration methods), in single calls and in deterministic parallel
 *   batches; equicoordinate quantiles (critical values of many-to-one and
 *   all-pairs comparison procedures); vectorised univariate and bivariate
 *   normal and t functions; Gauss rules of probability densities; Sobol
 *   points. It is a thin layer over the same numerical core as the
 *   libraries libormid-mvt, -mvt1, -mvt2, -quad and -sobol, and can be
 *   loaded beside any of them: every exported name starts with "ormid_".
 *
 * Language
 *   C89 with <stddef.h> and <stdint.h>; usable from C++. Links libc, libm
 *   and the thread library only.
 *
 * Conventions
 *   - Every function that can fail returns an int error code: ORMID_OK (0)
 *     or one of the ORMID_ERR_* codes below; ormid_strerror turns a code
 *     into a message. Nothing is printed, nothing ends the process, no
 *     output goes through static storage.
 *   - Structs that the caller fills or receives start with a struct_size
 *     field: set it to sizeof(the struct) (the *_init functions do), so
 *     that later versions can add fields at the end. A struct_size smaller
 *     than the first version's struct is refused (ORMID_ERR_STRUCT_SIZE).
 *   - Arrays are counted from 0. Matrices are row-major. Packed
 *     correlations are the strictly lower triangle row by row: the
 *     correlation of variables i > j (from 0) is element i(i-1)/2 + j.
 *   - Limits may be -inf / +inf (HUGE_VAL). A NaN limit that is read is an
 *     error. Empty rectangles (a lower limit above its upper limit, a lower
 *     limit of +inf or an upper limit of -inf) have probability 0, error 0,
 *     status 0, without integration.
 *   - Degrees of freedom `df` are a double: 0 or +inf = normal; otherwise
 *     a Student t with df in [1, 100000]: any real number for the lattice
 *     method (fractional df, as Welch-Satterthwaite gives them, use a chi
 *     quantile for real df and integrate problems of one and two variables
 *     too), whole numbers for the four classic methods (crude, korobov,
 *     subregion, spherical), which compute Student t only: df = 0 with them
 *     is ORMID_ERR_DEGREES_OF_FREEDOM. The univariate and bivariate
 *     functions below take real df in [1, 100000] as the lattice method
 *     does; so do the tilted and the automatic method and truncated
 *     sampling.
 *   - Mean and covariance: X = mean + D T, where D = diag(sqrt(cov_ii)) and
 *     T has the correlation matrix D^-1 cov D^-1 (normal), or T = (Z + nc)/s
 *     with Z normal with those correlations, nc the non-centralities and
 *     s = sqrt(chi^2_df / df) (Student t; the covariance is then the scale
 *     matrix of X, not its covariance). The limits are standardized as
 *     (limit - mean_i) / sqrt(cov_ii) before integration.
 *
 * Status values of a result (the meanings of the five libraries, where
 *   "dimension out of range" and "not positive semidefinite" are error
 *   codes here and never a status):
 *     ORMID_STATUS_MET           0  the error estimate meets the tolerance
 *     ORMID_STATUS_BUDGET        1  the budget ran out first, or the
 *                                   estimate is not a number
 *     ORMID_STATUS_NOT_COMPUTED  4  row not finished because the call was
 *                                   cancelled; value and error NaN
 *     ORMID_STATUS_INVALID_ROW   5  batch row with invalid input (NaN limit
 *                                   or mean); value and error NaN
 *   The tolerance is met when error <= max(abseps, releps * |value|).
 *
 * Error rules (ormid_options.error_rule)
 *   ORMID_ERROR_RULE_HONEST (the default): the error is a promise about
 *   the actual error |value - P|, and status 0 is given only when that
 *   error meets the tolerance, whatever route answered:
 *     - problems with at most two variables that have a finite limit (the
 *       others dropped) are answered in closed form, each probability in
 *       its own tail with relative accuracy down to the smallest normal
 *       doubles; the error is a bound of that accuracy (about 1e-13 of the
 *       value), so a tolerance below it gives status 1;
 *     - problems that need integration go to the method's honest sampler,
 *       whose errors cover the actual error in at least 99.5 % of status-0
 *       results (status-1 errors cover it too); variables whose interval
 *       lies mostly above 0 are reflected first, so that every conditional
 *       probability is formed in a lower tail;
 *     - no value is above the smallest probability of one variable's
 *       interval, and a value 0 for a rectangle whose intervals all have
 *       positive probability comes with that probability as its error.
 *   ORMID_ERROR_RULE_LIBRARY: the five libraries' own values, errors and
 *   statuses, to the bit (the seed-0 promise below holds with it): 3.5
 *   standard errors for the lattice method, 3 for crude, korobov and
 *   spherical, the subregion method's own estimate, 2e-16 for their
 *   closed forms.
 *
 * Positive semidefiniteness
 *   Every problem's correlation matrix C (given, or derived from the
 *   covariance) is checked by a Cholesky factorization with diagonal
 *   pivoting before anything is integrated: it is ORMID_ERR_NOT_PSD when
 *   the largest remaining pivot is below -1e-10, or when every remaining
 *   pivot is at most 1e-10 and a remaining off-diagonal entry exceeds 1e-10
 *   in magnitude (the matrix is not positive semidefinite by more than
 *   rounding). Singular matrices, such as perfectly correlated variables,
 *   are accepted. A covariance matrix is symmetric
 *   when |cov_ij - cov_ji| <= 1e-10 * sqrt(cov_ii * cov_jj); the mean of
 *   the two entries is used.
 *
 * Seeds and reproducibility
 *   A context owns one instance of every state the methods keep between
 *   calls: the lattice method's generator, integrand, chi cache and driver;
 *   the classic methods' generator, reciprocal-density cache, integrand
 *   and the per-method states (crude, korobov, subregion, spherical with
 *   its radial cache). The four classic methods share one generator, as
 *   they do in libormid-mvt.
 *   - Both generators are the combined multiple recursive generator of the
 *     libraries (two order-3 recurrences modulo 2^31-1 and 2145483479). For
 *     a seed s, a stream index k and a generator with load-time state S0,
 *         state(s, k) = S0 advanced by s * 2^112 + k * 2^48 steps,
 *     computed exactly by 3x3 matrix powers modulo the moduli. Streams of
 *     different (s, k) never overlap for k < 2^63 and fewer than 2^48
 *     numbers per stream.
 *   - Seed 0 is the libraries' load-time state: the first call of
 *     ormid_probability through a fresh context with seed 0 under
 *     ORMID_ERROR_RULE_LIBRARY gives, to the bit, the result of the same first call of the method's routine in a
 *     fresh process of libormid-mvt (mvtdst_, ranmvt_, kromvt_, sadmvt_,
 *     sphmvt_) for the same correlations, limits, degrees of freedom,
 *     budget and tolerances.
 *   - ormid_probability continues the context's states from call to call,
 *     as the libraries do (stream 0 of the seed, then onwards): repeated
 *     identical calls give different, independent estimates.
 *   - ormid_probability_batch gives global row r (row_offset + i) stream r
 *     of the context's seed and fresh method states, so row r's result
 *     depends only on (seed, r, its inputs, the shared inputs): identical to
 *     the bit whatever the thread count, the chunking into calls, and the
 *     order in which rows finish. It neither reads nor advances the states
 *     ormid_probability uses.
 *   - ormid_quantile evaluates every trial value with stream 0 of the
 *     context's seed and fresh method states (common random numbers), so
 *     the probability is a deterministic function of the trial value (the
 *     honest rule's check at the root uses stream 1). It neither reads nor
 *     advances the states ormid_probability uses.
 *   - The subregion method uses no random numbers.
 *
 * Thread safety
 *   Every function is reentrant. A context, and a Sobol generator, must not
 *   be used by two calls at the same time; different contexts and
 *   generators are independent and may be used from different threads at
 *   once. A context knows when it is in use: a call on it while another
 *   runs (every function that takes a context other than
 *   ormid_context_seed and ormid_context_free: ormid_probability,
 *   ormid_log_probability, ormid_probability_batch,
 *   ormid_log_probability_batch, ormid_quantile,
 *   ormid_log_probability_gradient, ormid_log_probability_gradient_errors,
 *   ormid_log_probability_gradient_batch, ormid_truncated_sample,
 *   ormid_context_reseed) returns ORMID_ERR_BUSY at once and touches
 *   neither the context nor the running call (one atomic compare-exchange
 *   at entry and a store at exit, a few nanoseconds); ormid_context_seed
 *   may run beside any call; ormid_context_free must not. Problem, batch
 *   and options structs and all input arrays are only read and may be
 *   shared read-only between concurrent calls. The
 *   distribution functions and the Gauss rules need no context and may be
 *   called from any number of threads at once. ormid_probability_batch
 *   runs its own worker threads (POSIX threads), which never touch the
 *   caller's data other than the row's inputs and outputs; the progress
 *   callback is called from one thread at a time (the calling thread).
 *   The same holds for the other two batch functions.
 */
#ifndef ORMID_ORMID_H
#define ORMID_ORMID_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORMID_VERSION_MAJOR 0
#define ORMID_VERSION_MINOR 1
#define ORMID_VERSION_PATCH 0

/* Error codes (the one list; ormid_strerror gives each a message). */
#define ORMID_OK 0
#define ORMID_ERR_NULL_ARGUMENT 1        /* a required pointer is NULL */
#define ORMID_ERR_STRUCT_SIZE 2          /* struct_size below the first version's size */
#define ORMID_ERR_NO_MEMORY 3            /* an allocation failed */
#define ORMID_ERR_METHOD 4               /* unknown method */
#define ORMID_ERR_DIMENSION 5            /* dimension below 1 or above the method's capacity */
#define ORMID_ERR_DEGREES_OF_FREEDOM 6   /* df not 0, +inf or an integer the method accepts */
#define ORMID_ERR_NAN_LIMIT 7            /* a limit that is read is NaN */
#define ORMID_ERR_MEAN 8                 /* a mean that is not finite */
#define ORMID_ERR_MATRIX_NOT_FINITE 9    /* a covariance entry that is NaN or infinite */
#define ORMID_ERR_ZERO_VARIANCE 10       /* a covariance diagonal entry that is 0 */
#define ORMID_ERR_NOT_SYMMETRIC 11       /* covariance not symmetric within the tolerance */
#define ORMID_ERR_NOT_PSD 12             /* matrix not positive semidefinite (or a negative variance) */
#define ORMID_ERR_CORRELATION 13         /* a correlation outside [-1, 1] or NaN */
#define ORMID_ERR_NONCENTRALITY 14       /* non-centralities with a method other than lattice, or not finite */
#define ORMID_ERR_OPTIONS 15             /* maxpts < 1, a tolerance negative or NaN, threads < 0, ... */
#define ORMID_ERR_ROWS 16                /* batch rows or row_offset negative */
#define ORMID_ERR_CANCELLED 17           /* the progress callback cancelled the call */
#define ORMID_ERR_THREAD 18              /* a worker thread could not be started */
#define ORMID_ERR_PROBABILITY 19         /* quantile probability not in (0, 1) */
#define ORMID_ERR_TAIL 20                /* unknown tail */
#define ORMID_ERR_NO_ROOT 21             /* quantile: no bracket or no convergence */
#define ORMID_ERR_RULE_FAMILY 22         /* unknown Gauss rule family */
#define ORMID_ERR_RULE_PARAMETER 23      /* Gauss rule parameter <= -1, not finite, or no rule */
#define ORMID_ERR_RULE_SIZE 24           /* Gauss rule size negative */
#define ORMID_ERR_SOBOL_DIMENSION 25     /* Sobol dimension outside 1..6 */
#define ORMID_ERR_SOBOL_EXHAUSTED 26     /* the 2^30 - 1 Sobol points are spent */
#define ORMID_ERR_STANDARD_DEVIATION 27  /* a standard deviation not positive and finite */
#define ORMID_ERR_POINT 28               /* a distribution function argument that is NaN */
#define ORMID_ERR_BUDGET 29              /* maxpts below the least the method needs for one estimate */
#define ORMID_ERR_BUSY 30                /* the context is in use by a call running at the same time */
#define ORMID_ERR_SAMPLE_COUNT 31        /* truncated sampling: count negative or too large */
#define ORMID_ERR_EMPTY_SET 32           /* truncated sampling: the rectangle has probability 0 */
#define ORMID_ERR_ACCEPTANCE 33          /* truncated sampling: acceptance too low to finish */
#define ORMID_ERR_NO_SADDLE 34           /* tilted method: no saddle point found for the proposal */
#define ORMID_ERR_MATRIX_INDEX 35        /* a batch row's matrix index outside 0..matrices-1 */
#define ORMID_ERR_MATRICES 36            /* batch matrices negative, or per-row matrices missing */
#define ORMID_ERR_COUNT 37               /* number of error codes (not a code) */

/* Status values of a result (see the header comment). */
#define ORMID_STATUS_MET 0
#define ORMID_STATUS_BUDGET 1
#define ORMID_STATUS_NOT_COMPUTED 4
#define ORMID_STATUS_INVALID_ROW 5

/* Integration methods and their capacities (largest dimension). */
#define ORMID_LATTICE 0    /* randomized Korobov lattice, normal, t, non-central t; n <= 100 */
#define ORMID_CRUDE 1      /* randomized crude Monte Carlo, t; n <= 20 */
#define ORMID_KOROBOV 2    /* randomized Korobov lattice rules, t; n <= 20 */
#define ORMID_SUBREGION 3  /* deterministic subregion adaptive cubature, t; n <= 20 */
#define ORMID_SPHERICAL 4  /* stochastic spherical-radial, t; n <= 50 */
#define ORMID_TILTED 5     /* minimax-tilted importance sampling, normal and t; n <= 100;
                              relative accuracy in the far tails, log P natively */
#define ORMID_AUTO 6       /* chooses lattice or tilted per problem (result.method says
                              which answered); n <= 100 */

/* Quantile tails. */
#define ORMID_TAIL_LOWER 0 /* P(X_i <= q for all i) = p */
#define ORMID_TAIL_UPPER 1 /* P(X_i > q for all i) = p */
#define ORMID_TAIL_BOTH 2  /* P(-q <= X_i <= q for all i) = p */

/* Gauss rule families (densities normalised to mass 1, alf, bet > -1):
 *   beta      u^alf (1-u)^bet / B(alf+1, bet+1) on (0, 1)
 *   gamma     x^alf e^-x / Gamma(alf+1) on (0, inf)
 *   Hermite   |x|^alf e^(-x^2) / Gamma((alf+1)/2) on the real line */
#define ORMID_RULE_JACOBI 0          /* Gauss, beta density; n nodes in (0, 1) */
#define ORMID_RULE_LAGUERRE 1        /* Gauss, gamma density; n nodes */
#define ORMID_RULE_HERMITE 2         /* Gauss, generalised Hermite; n nodes, symmetric */
#define ORMID_RULE_RADAU_JACOBI 3    /* beta density, n free nodes + node 0 (weight *w0) */
#define ORMID_RULE_LOBATTO_JACOBI 4  /* beta density, n free nodes + 0 (*w0) and 1 (*w1) */
#define ORMID_RULE_RADAU_LAGUERRE 5  /* gamma density, n free nodes + node 0 (*w0) */

/* ---- Library ---------------------------------------------------------- */

/* "major.minor.patch" of the library (static storage, never freed). */
const char* ormid_version(void);

/* Message of an error code, e.g. "covariance matrix is not symmetric"
 * (static storage, never freed); "unknown error code" for any other int. */
const char* ormid_strerror(int code);

/* ---- Contexts ----------------------------------------------------------- */

typedef struct ormid_context ormid_context;

/* A new context for the seed (0 = the libraries' load-time state). Returns
 * NULL on failure and sets *error (when error is not NULL) to the code
 * (ORMID_ERR_NO_MEMORY); sets *error to ORMID_OK on success. The context
 * allocates all its method states here; worker states of batches are
 * allocated by the first batch that needs them and kept. */
ormid_context* ormid_context_create(uint64_t seed, int* error);

/* Frees a context and everything it owns; NULL is ignored. */
void ormid_context_free(ormid_context* context);

/* Restores the context to the state ormid_context_create(seed) gives. */
int ormid_context_reseed(ormid_context* context, uint64_t seed);

/* The seed the context was created or last reseeded with (0 for NULL). */
uint64_t ormid_context_seed(const ormid_context* context);

/* ---- Problems, options, results ---------------------------------------- */

/* The largest dimension the method accepts (100, 20, 20, 20, 50); 0 for an
 * unknown method. */
int ormid_method_max_dimension(int method);

typedef struct ormid_problem {
  size_t struct_size;           /* sizeof(ormid_problem) */
  int dimension;                /* n >= 1 */
  int method;                   /* ORMID_LATTICE, ... */
  const double* lower;          /* n lower limits, or NULL for all -inf */
  const double* upper;          /* n upper limits, or NULL for all +inf */
  const int* infinity;          /* optional n codes as in the libraries (negative:
                                   both limits infinite; 0: (-inf, upper]; 1:
                                   [lower, +inf); 2 and above: [lower, upper]); NULL:
                                   from the limits' values. With codes, a limit
                                   is finite when its code says so and its value
                                   is not infinite. */
  const double* mean;           /* n means, or NULL for 0 */
  const double* covariance;     /* n*n row-major covariance (scale) matrix, or NULL */
  const double* correlation;    /* n(n-1)/2 packed correlations, used when covariance
                                   is NULL; NULL too: the identity */
  const double* noncentrality;  /* n non-centralities in standardized units (lattice
                                   only), or NULL for 0 */
  double df;                    /* 0 or +inf: normal; t with df in [1, 100000]
                                   (lattice: real, the others: whole) */
} ormid_problem;

/* Progress of a call, on the calling thread, at most every
 * progress_interval seconds (to within the few milliseconds of the clock
 * it uses) and once at the end: by ormid_probability_batch with the rows
 * done so far and the rows in the call; by ormid_probability with 0 of 1
 * while the row runs (then 1 of 1); by ormid_quantile with the probability
 * evaluations made and rows_total 0 (not known in advance). A nonzero
 * return cancels the call: the drivers of every method look between
 * passes and blocks of points, so it ends within about a millisecond at
 * any budget, with ORMID_ERR_CANCELLED. */
typedef int (*ormid_progress_callback)(void* user, int64_t rows_done, int64_t rows_total);

typedef struct ormid_options {
  size_t struct_size;                /* sizeof(ormid_options) */
  int64_t maxpts;                    /* evaluation budget per problem (>= 1; values
                                        above 2^31 - 1 are read as 2^31 - 1); for the
                                        spherical method it counts directions */
  double abseps;                     /* absolute tolerance, >= 0 */
  double releps;                     /* relative tolerance, >= 0 */
  int threads;                       /* batch worker threads, 0..1024; 0 = the machine's
                                        cores (ignored outside batches) */
  ormid_progress_callback progress;  /* batch progress, or NULL */
  void* progress_user;               /* passed to progress */
  double progress_interval;          /* seconds between progress calls (> 0; default
                                        0.01; values below 0.001 are read as 0.001) */
  int error_rule;                    /* ORMID_ERROR_RULE_HONEST (default) or
                                        ORMID_ERROR_RULE_LIBRARY; an older struct
                                        without this field reads as the default */
} ormid_options;

/* Error rules (ormid_options.error_rule). HONEST: status 0 only when the
 * error meets the tolerance, with errors that cover the actual error at the
 * stated rate in every method and tail (see the header comment). LIBRARY:
 * the five libraries' own estimates and statuses, to the bit (the seed-0
 * promise holds with it). */
#define ORMID_ERROR_RULE_HONEST 0
#define ORMID_ERROR_RULE_LIBRARY 1

typedef struct ormid_result {
  size_t struct_size;    /* sizeof(ormid_result), set by the caller */
  double value;          /* probability estimate */
  double error;          /* error estimate */
  int status;            /* ORMID_STATUS_MET or ORMID_STATUS_BUDGET */
  int64_t evaluations;   /* integrand evaluations spent (lattice), directions
                            (spherical); -1 when the method does not count
                            them (crude, korobov, subregion) */
  uint64_t seed;         /* the context's seed */
  int method;            /* the method that answered (ORMID_AUTO chooses one);
                            written only when struct_size covers it */
} ormid_result;

/* Fills defaults: struct_size set, dimension 0, method ORMID_LATTICE, all
 * pointers NULL, df 0. */
void ormid_problem_init(ormid_problem* problem);

/* Fills defaults: maxpts 1000000, abseps 1e-4, releps 0, threads 0, no
 * progress callback, progress_interval 0.01, error_rule
 * ORMID_ERROR_RULE_HONEST. */
void ormid_options_init(ormid_options* options);

/* Fills struct_size and zeros the rest. */
void ormid_result_init(ormid_result* result);

/* A log-probability: log_value = log P, log_error = an error estimate of
 * log P (for a small error that is the relative error of P). A probability
 * known to be 0 gives log_value -inf, log_error 0, status 0; a status-1
 * result with no lower bound of P gives log_error +inf. */
typedef struct ormid_log_result {
  size_t struct_size;    /* sizeof(ormid_log_result), set by the caller */
  double log_value;      /* log P */
  double log_error;      /* error estimate of log P */
  int status;            /* ORMID_STATUS_MET or ORMID_STATUS_BUDGET */
  int64_t evaluations;   /* as in ormid_result */
  uint64_t seed;         /* the context's seed */
  int method;            /* the method that answered */
} ormid_log_result;

/* Fills struct_size and zeros the rest. */
void ormid_log_result_init(ormid_log_result* result);

/* The rectangle probability of one problem with the context's continuing
 * states, on the calling thread. options NULL = the defaults of ormid_options_init. On an error
 * code nothing is integrated, the states are untouched and result (when not
 * NULL and large enough) holds value NaN, error NaN, status
 * ORMID_STATUS_INVALID_ROW (also when context is NULL). With a progress
 * callback the row reports from inside; when the callback cancels, the
 * call returns ORMID_ERR_CANCELLED with value and error NaN and status
 * ORMID_STATUS_NOT_COMPUTED, and the continuing states have advanced as
 * far as the row went. A callback that never cancels changes no result. */
int ormid_probability(ormid_context* context, const ormid_problem* problem,
                      const ormid_options* options, ormid_result* result);

/* A batch of rectangles sharing the problem's dimension, non-centralities,
 * method and the options, and its covariance or correlation and df unless
 * the batch gives them per row. Row i (0 <= i < rows) is global row
 * row_offset + i.
 *
 * Per-row matrices and degrees of freedom (fields after evaluations, read
 * when struct_size covers them): with matrices > 0, row i uses matrix
 * matrix_index[i] (matrix i when matrix_index is NULL) of covariances
 * (matrices*n*n doubles, row-major) or, when covariances is NULL, of
 * correlations (matrices*n(n-1)/2 packed); with df not NULL, row i has
 * df[i] degrees of freedom. Rows that use the same matrix and df share its
 * checks and factorization (a worker reforms them only when its next row
 * uses another matrix or df, so rows grouped by matrix cost one
 * factorization per group and worker). A row's matrix or df that is
 * invalid makes that row ORMID_STATUS_INVALID_ROW with the code of the
 * shared case (ORMID_ERR_NOT_PSD, ORMID_ERR_DEGREES_OF_FREEDOM, ...), an
 * index outside 0..matrices-1 ORMID_ERR_MATRIX_INDEX. Row i's result is the
 * result of the same row in a batch whose problem holds its matrix and df,
 * to the bit. */
typedef struct ormid_batch {
  size_t struct_size;      /* sizeof(ormid_batch) */
  int64_t rows;            /* number of rows, >= 0 */
  int64_t row_offset;      /* global index of row 0 (its stream), >= 0 */
  const double* lower;     /* rows*n lower limits row-major, or NULL for all -inf */
  const double* upper;     /* rows*n upper limits, or NULL for all +inf */
  const int* infinity;     /* rows*n codes, or NULL (from the limits) */
  const double* mean;      /* rows*n means, or NULL: the problem's mean for every row */
  double* value;           /* out: rows values */
  double* error;           /* out: rows error estimates */
  int* status;             /* out: rows statuses */
  int64_t* evaluations;    /* out: rows evaluation counts, or NULL */
  /* Per-row matrices and degrees of freedom (see above). */
  int64_t matrices;              /* number of matrices given, 0: the problem's for every row */
  const double* covariances;     /* matrices*n*n covariance (scale) matrices, or NULL */
  const double* correlations;    /* matrices*n(n-1)/2 packed correlations, or NULL */
  const int64_t* matrix_index;   /* rows indices into the matrices, or NULL: row i, matrix i */
  const double* df;              /* rows degrees of freedom, or NULL: the problem's df */
} ormid_batch;

/* Fills struct_size and zeros the rest. */
void ormid_batch_init(ormid_batch* batch);

/* Solves every row of the batch on options->threads threads (0 = the
 * machine's cores; never more threads than rows); the problem's lower,
 * upper, infinity fields are ignored, its mean is the default of
 * batch->mean. Shared inputs are checked first: on an error there nothing
 * is integrated and nothing written (the budget is such an input: for the
 * subregion method maxpts below one rule application in dimension n - 1 is
 * ORMID_ERR_BUDGET). A row with its own invalid input gets
 * ORMID_STATUS_INVALID_ROW; the other rows are computed and the function
 * returns the code of the first invalid row. With a progress callback the
 * calling thread calls it at most every progress_interval seconds and once
 * at the end (on one thread the calling thread runs the rows itself and
 * reports from inside them); when it returns nonzero the rows running are
 * stopped and they and the rows not yet started get
 * ORMID_STATUS_NOT_COMPUTED, rows finished are kept to the bit, and the
 * function returns ORMID_ERR_CANCELLED. Results do not depend on threads,
 * row_offset splitting or a callback (see the header comment). */
int ormid_probability_batch(ormid_context* context, const ormid_problem* problem,
                            const ormid_batch* batch, const ormid_options* options);

/* The logarithm of the rectangle probability, as ormid_probability
 * computes the probability (same states, same checks, same errors). Both
 * tolerances bound the error of log P, which is the relative error of P:
 * the tolerance is met when log_error <= max(abseps, releps). The tilted
 * method computes log P natively, with relative accuracy however small P
 * is; the other methods give the log of their value and carry the error
 * over (log_error = -log(1 - error/value)). */
int ormid_log_probability(ormid_context* context, const ormid_problem* problem,
                          const ormid_options* options, ormid_log_result* result);

/* A batch of log-probabilities: the rows as in ormid_batch, the outputs
 * log values and their errors. Same determinism rules as
 * ormid_probability_batch (row r uses stream r of the context's seed). */
typedef struct ormid_log_batch {
  size_t struct_size;      /* sizeof(ormid_log_batch) */
  int64_t rows;            /* number of rows, >= 0 */
  int64_t row_offset;      /* global index of row 0 (its stream), >= 0 */
  const double* lower;     /* rows*n lower limits row-major, or NULL for all -inf */
  const double* upper;     /* rows*n upper limits, or NULL for all +inf */
  const int* infinity;     /* rows*n codes, or NULL (from the limits) */
  const double* mean;      /* rows*n means, or NULL: the problem's mean for every row */
  double* log_value;       /* out: rows log P */
  double* log_error;       /* out: rows errors of log P */
  int* status;             /* out: rows statuses */
  int64_t* evaluations;    /* out: rows evaluation counts, or NULL */
  int* method;             /* out: rows methods that answered, or NULL */
} ormid_log_batch;

/* Fills struct_size and zeros the rest. */
void ormid_log_batch_init(ormid_log_batch* batch);

/* ormid_probability_batch for log-probabilities (same rules: shared inputs
 * checked first, invalid rows marked, progress and cancellation). */
int ormid_log_probability_batch(ormid_context* context, const ormid_problem* problem,
                                const ormid_log_batch* batch, const ormid_options* options);

/* ---- Truncated sampling ------------------------------------------------ */

typedef struct ormid_sample_info {
  size_t struct_size;       /* sizeof(ormid_sample_info), set by the caller */
  int64_t count;            /* draws written */
  int64_t proposals;        /* proposals made for them */
  double acceptance_rate;   /* count / proposals */
  double log_bound;         /* an upper bound of log P(lower <= X <= upper) */
  uint64_t seed;            /* the context's seed */
} ormid_sample_info;

/* Fills struct_size and zeros the rest. */
void ormid_sample_info_init(ormid_sample_info* info);

/* count independent draws of X given lower <= X <= upper (normal or t with
 * the problem's mean and covariance or correlations; the method field is
 * ignored), written row-major to out (count * n doubles). Exact: accept-
 * reject with the tilted proposal, whose acceptance rate is reported in
 * info (may be NULL). Draw i uses its own stream of the context's seed, so
 * the draws depend only on (seed, i, the problem): the same seed repeats
 * them (reseed for fresh ones) and the first k draws of a larger count are
 * the same. Errors: ORMID_ERR_SAMPLE_COUNT (count < 0 or count * n above
 * 2^40), ORMID_ERR_EMPTY_SET (the rectangle is empty), ORMID_ERR_ACCEPTANCE
 * (a draw needed more than 10^7 proposals; the draws before it are written
 * and counted in info), ORMID_ERR_NO_SADDLE (the proposal could not be
 * tilted, e.g. a singular matrix that ties a constrained variable to the
 * others), ORMID_ERR_NONCENTRALITY, and the problem checks of
 * ormid_probability. */
int ormid_truncated_sample(ormid_context* context, const ormid_problem* problem, int64_t count,
                           double* out, ormid_sample_info* info);

/* ---- Gradients of log-probabilities --------------------------------------
 *
 * The gradient of log P, P = P(lower <= X <= upper), with respect to the
 * limits, the mean and the covariance (scale) matrix, for the normal and the
 * central Student t problems of every method.
 *
 * The identities. Write X = mean + D T with D = diag(s), s_i = sqrt(S_ii),
 * and T of correlation matrix R; a = D^-1 (lower - mean) and
 * b = D^-1 (upper - mean) are the standardized limits, f_1 and f_2 the
 * densities of one and two standardized variables (normal, or t with nu
 * degrees of freedom), and P(rest | ...) the probability that the other
 * variables lie in their intervals under the conditional law.
 *   Limits: dP/db_i = f_1(b_i) P(rest | T_i = b_i), dP/da_i = -f_1(a_i)
 *     P(rest | T_i = a_i). Given T_i = x the others are normal with means
 *     r_ki x and covariance R_kl - r_ki r_li (normal), or t with nu + 1
 *     degrees of freedom, the same location and that covariance times
 *     (nu + x^2) / (nu + 1) (t). In the caller's units d/dupper_i =
 *     (1/s_i) dP/db_i.
 *   Mean: moving mean_i moves both limits of variable i the other way, so
 *     dP/dmean_i = -(dP/dupper_i + dP/dlower_i); moving every limit and the
 *     mean together changes nothing.
 *   Correlations: the normal density solves the heat equation
 *     d phi / d r_ij = d^2 phi / dx_i dx_j, so integrating over the
 *     rectangle leaves the four corners (c_i, c_j) of the pair:
 *       dP/dr_ij = sum +- f_2(c_i, c_j; r_ij) P(rest | T_i = c_i, T_j = c_j),
 *     + at (b_i, b_j) and (a_i, a_j), - at the mixed corners. The t density
 *     is a scale mixture of normals with variance V = nu / chi^2_nu; the
 *     identity holds for each V with the weight V, and taking the weight
 *     into the conditional law of V given the corner gives
 *       dP/dr_ij = sum +- f_2(c) (nu + q)/nu P_nu(rest | c),
 *     q = c' R_2^-1 c the corner's quadratic form, and P_nu the t with nu
 *     degrees of freedom (not nu + 2), the conditional location and the
 *     conditional covariance times (nu + q)/nu. In the caller's units
 *     d/dS_ij = (1/(s_i s_j)) dP/dr_ij.
 *   Variances: S_ii moves a_i, b_i and r_ij (j != i) through s_i, so by
 *     the chain rule d/dS_ii = -1/(2 S_ii) (b_i dP/db_i + a_i dP/da_i +
 *     sum_j r_ij dP/dr_ij).
 *   Dividing by P gives the gradient of log P. Infinite limits contribute
 *   nothing (their density is 0). A variable that the given ones fix (a
 *   correlation of +-1) enters the conditional probability as 0 or 1
 *   according to whether its fixed value lies in its interval.
 *
 * Conventions.
 *   - d_cov[i*n + j] = d_cov[j*n + i] = d log P / d S_ij, where the
 *     off-diagonal S_ij = S_ji is one entry of the symmetric matrix (moving
 *     it moves both cells). Without a covariance matrix S is the correlation
 *     matrix (unit variances). A pair with correlation +-1 has no derivative:
 *     its entry and the two diagonal entries are NaN.
 *   - Accuracy: P and every conditional probability are computed to the
 *     relative tolerance options->releps, or 2.5e-4 when it is 0 (the
 *     default); options->abseps is not used (a gradient of log P needs
 *     relative accuracy); maxpts is the budget of each probability. status
 *     is ORMID_STATUS_BUDGET when any of them missed its tolerance.
 *   - Cost: besides P, one (n-1)-variate probability per finite limit and,
 *     for d_cov, one (n-2)-variate probability per pair of finite limits
 *     of every pair of variables (up to 2n(n-1)); leave d_cov NULL when it
 *     is not needed.
 *   - An empty rectangle (P = 0 whatever moves): log_value -inf, every
 *     gradient component 0, status 0. A rectangle with an interval of width
 *     zero: log_value -inf, d_upper +inf and d_lower -inf for those
 *     variables, every other component 0, status 0. A probability that
 *     comes out 0 or less for a rectangle of positive volume: log_value
 *     -inf, log_error +inf, gradients NaN, status ORMID_STATUS_BUDGET.
 *   - Error estimates (e_* arrays): for each component, the errors of its
 *     conditional probabilities and of P carried through the identity.
 *   - Non-central t has no gradient here: ORMID_ERR_NONCENTRALITY; df that
 *     are not a whole number neither: ORMID_ERR_DEGREES_OF_FREEDOM.
 *   - Seeds: ormid_log_probability_gradient continues the context's states
 *     as ormid_probability does; the batch gives row r stream r, as
 *     ormid_probability_batch does, and spends it on P and then the
 *     conditional probabilities in a fixed order, so a row's result is the
 *     same to the bit whatever the threads and chunks.
 *   - Progress and cancelling: as for ormid_probability (single calls) and
 *     ormid_probability_batch (the batch); the callback is asked inside
 *     every probability and between them, so a cancel stops a row at any
 *     budget. A cancelled call returns ORMID_ERR_CANCELLED with the outputs
 *     NaN and result as on an error; a cancelled batch row has status
 *     ORMID_STATUS_NOT_COMPUTED and NaN outputs. */

/* The gradient of log P of the problem: d_lower, d_upper, d_mean (n each)
 * and d_cov (n*n), each NULL to skip. result receives log P (it may be
 * NULL). On an error code nothing is integrated and the outputs hold NaN. */
int ormid_log_probability_gradient(ormid_context* context, const ormid_problem* problem,
                                   const ormid_options* options, ormid_log_result* result,
                                   double* d_lower, double* d_upper, double* d_mean,
                                   double* d_cov);

/* The same with error estimates of every component (e_lower, e_upper,
 * e_mean of n, e_cov of n*n; each NULL to skip). */
int ormid_log_probability_gradient_errors(ormid_context* context, const ormid_problem* problem,
                                          const ormid_options* options,
                                          ormid_log_result* result, double* d_lower,
                                          double* d_upper, double* d_mean, double* d_cov,
                                          double* e_lower, double* e_upper, double* e_mean,
                                          double* e_cov);

/* A batch of gradients: rows as in ormid_batch (limits, codes, means), the
 * outputs row-major (rows*n, and rows*n*n for the covariance). */
typedef struct ormid_gradient_batch {
  size_t struct_size;      /* sizeof(ormid_gradient_batch) */
  int64_t rows;            /* number of rows, >= 0 */
  int64_t row_offset;      /* global index of row 0 (its stream), >= 0 */
  const double* lower;     /* rows*n lower limits, or NULL for all -inf */
  const double* upper;     /* rows*n upper limits, or NULL for all +inf */
  const int* infinity;     /* rows*n codes, or NULL (from the limits) */
  const double* mean;      /* rows*n means, or NULL: the problem's mean */
  double* log_value;       /* out: rows log P (required) */
  double* log_error;       /* out: rows errors of log P, or NULL */
  int* status;             /* out: rows statuses (required) */
  int64_t* evaluations;    /* out: rows evaluation counts, or NULL */
  double* d_lower;         /* out: rows*n, or NULL */
  double* d_upper;         /* out: rows*n, or NULL */
  double* d_mean;          /* out: rows*n, or NULL */
  double* d_cov;           /* out: rows*n*n, or NULL */
  double* e_lower;         /* out: error estimates, each NULL to skip */
  double* e_upper;
  double* e_mean;
  double* e_cov;
  int* method;             /* out: rows methods that answered P, or NULL */
} ormid_gradient_batch;

/* Fills struct_size and zeros the rest. */
void ormid_gradient_batch_init(ormid_gradient_batch* batch);

/* Every row's gradient on options->threads threads, with the checks,
 * invalid rows, progress and cancelling of ormid_probability_batch. */
int ormid_log_probability_gradient_batch(ormid_context* context, const ormid_problem* problem,
                                         const ormid_gradient_batch* batch,
                                         const ormid_options* options);

/* ---- Equicoordinate quantiles ------------------------------------------ */

typedef struct ormid_quantile_result {
  size_t struct_size;        /* sizeof(ormid_quantile_result), set by the caller */
  double quantile;           /* q */
  double error;              /* error estimate of q: the probability's error
                                divided by the density dP/dq at q, plus the
                                root finder's bracket */
  double probability;        /* P(q) of the tail */
  double probability_error;  /* its error estimate */
  int status;                /* status of the probability at q */
  int iterations;            /* probability evaluations of the root finder */
  int64_t evaluations;       /* integrand evaluations in total (-1: not counted) */
  uint64_t seed;             /* the context's seed */
} ormid_quantile_result;

/* Fills struct_size and zeros the rest. */
void ormid_quantile_result_init(ormid_quantile_result* result);

/* The equicoordinate quantile q of the problem (lower, upper and infinity
 * are ignored) for probability p in (0, 1) and the tail: the same q for
 * every coordinate on the scale of X (mean and covariance applied).
 * Brent's method on a bracket from the univariate and Bonferroni bounds
 * (widened until the probability brackets p), with common random numbers (see the header comment). tolerance: the
 * absolute tolerance on q (0 = a tenth of the error estimate of q implied
 * by the probability's tolerance). Under the honest error rule the
 * probability's absolute tolerance is at most 1 % of min(p, 1 - p), and the
 * error of q adds the residual |P(q) - p| to the probability's error before
 * dividing by the smaller one-sided slope; that error is checked by an
 * independent estimate at q (stream 1 of the seed): the larger of its own
 * error and |P0 - P1| + error1, reported as probability_error. With a
 * progress callback the evaluations report from inside (see
 * ormid_progress_callback); when it cancels, ORMID_ERR_CANCELLED and result
 * as on an error. */
int ormid_quantile(ormid_context* context, const ormid_problem* problem, double p, int tail,
                   double tolerance, const ormid_options* options,
                   ormid_quantile_result* result);

/* ---- Univariate and bivariate distributions (no context) --------------- */

/* out[i] = P(X <= x[i]) for X = mean[i] + sd[i] T, T standard normal
 * (df 0 or +inf) or Student t (real df in [1, 100000]), i < count. mean and sd may
 * be NULL (0 and 1). Each value is formed in its own tail: relative error
 * below about 1e-13 in both tails, down to the smallest normal doubles
 * (P(X <= -38) of the normal, P(T > 1e300) of t, ...). Invalid entries (x NaN, sd not positive and finite,
 * mean not finite) give out[i] = NaN and the code of the first is returned;
 * valid entries are computed all the same. */
int ormid_univariate_cdf(size_t count, const double* x, const double* mean, const double* sd,
                         double df, double* out);

/* out[i] = the x with P(X <= x) = p[i] for X as above, p[i] in (0, 1)
 * (relative error about 1e-14 in x for p and 1 - p down to 1e-300);
 * p[i] = 0 or 1 give -inf or +inf; other p (NaN, outside [0, 1]) give NaN
 * and ORMID_ERR_PROBABILITY. */
int ormid_univariate_quantile(size_t count, const double* p, const double* mean,
                              const double* sd, double df, double* out);

/* out[i] = P(lower[2i] <= X1 <= upper[2i], lower[2i+1] <= X2 <= upper[2i+1])
 * for (X1, X2) = mean + diag(sd) T, T standard bivariate normal (df 0 or
 * +inf) or t (real df in [1, 100000]) with correlation rho[i] (rho NULL: 0).
 * lower, upper, mean, sd are count*2 arrays (pairs); lower, upper may hold
 * infinities or be NULL (-inf / +inf); mean and sd may be NULL (0 and 1).
 * Invalid entries (a NaN limit, rho outside [-1, 1], sd or mean as above)
 * give NaN and the first one's code. Relative error below about 1e-12 also
 * far in the tails (orthants down to 1e-300). */
int ormid_bivariate_cdf(size_t count, const double* lower, const double* upper,
                        const double* mean, const double* sd, const double* rho, double df,
                        double* out);

/* ---- Gauss rules (no context) ------------------------------------------ */

/* The rule of the family (ORMID_RULE_*) with n (free) nodes and parameters
 * alf, bet (bet only for the beta families): x and w receive n nodes in
 * increasing order and their weights; w0 and w1 receive the weights of the
 * fixed nodes 0 and 1 of the Radau and Lobatto families (may be NULL for
 * the others). The weights, fixed nodes included, sum to 1. A parameter
 * <= -1 or not finite is ORMID_ERR_RULE_PARAMETER, n < 0 is
 * ORMID_ERR_RULE_SIZE; nothing is written then. n = 0 writes only the
 * fixed-node weights. Below 64 nodes the rules are libormid-quad's, bit for
 * bit; from 64 nodes on they are built in O(n) time (nodes within a few
 * ulps, weights within a few 1e-14 relative), and weights below the
 * smallest normal double are 0. Parameters far out (in the thousands and
 * beyond) may leave a rule of more than 3000 nodes unbuilt:
 * ORMID_ERR_RULE_PARAMETER, with x and w overwritten. */
int ormid_gauss_rule(int family, int n, double alf, double bet, double* x, double* w,
                     double* w0, double* w1);

/* ---- Sobol points -------------------------------------------------------- */

typedef struct ormid_sobol ormid_sobol;

/* A Sobol generator of dimension 1..6 (ORMID_ERR_SOBOL_DIMENSION
 * otherwise), positioned at index 0. NULL on failure with *error set. */
ormid_sobol* ormid_sobol_create(int dimension, int* error);

/* Frees a generator; NULL is ignored. */
void ormid_sobol_free(ormid_sobol* sobol);

/* Writes the next point (dimension coordinates in [0, 1)) into x and
 * advances the index by 1. The point of index k (k >= 1) is the
 * exclusive-or of the direction numbers selected by the Gray code of k, so
 * the first point is (0.5, ..., 0.5), exactly as libormid-sobol hands them
 * out after a start. ORMID_ERR_SOBOL_EXHAUSTED (nothing written) after
 * 2^30 - 1 points. */
int ormid_sobol_next(ormid_sobol* sobol, double* x);

/* Writes the next count points, row-major (count * dimension doubles), as
 * count calls of ormid_sobol_next would, and sets *written (when not NULL)
 * to the number written. At the end of the sequence it writes the points
 * that remain and returns ORMID_ERR_SOBOL_EXHAUSTED. */
int ormid_sobol_fill(ormid_sobol* sobol, size_t count, double* x, size_t* written);

/* Positions the generator so that the next point is point index + 1 (0
 * restarts), computed directly from the Gray code of index; index above
 * 2^30 - 1 is ORMID_ERR_SOBOL_EXHAUSTED. */
int ormid_sobol_skip(ormid_sobol* sobol, uint64_t index);

/* The index of the last point handed out (k after ormid_sobol_skip(k) and
 * after k calls of ormid_sobol_next from index 0); 0 for NULL. */
uint64_t ormid_sobol_index(const ormid_sobol* sobol);

#ifdef __cplusplus
}
#endif

#endif
