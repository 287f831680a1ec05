// The tilted importance-sampling estimate of a rectangle probability in log
// form. Quasi-random points: randomly shifted Korobov lattice rules with
// the baker's transform and antithetic pairs; each pass runs a fixed number
// of independent random shifts, and the error is a Student t quantile for
// that number of replicates times the standard error of the estimate.
#ifndef ORMID_MVT_TILTED_TILTED_ESTIMATOR_H
#define ORMID_MVT_TILTED_TILTED_ESTIMATOR_H

#include <stdint.h>

#include "mvt/tilted/tilted_state.h"

namespace ormid::tilted {

// Independent random shifts per pass, and the two-sided 99.9 % quantile of
// Student's t with one degree of freedom fewer. The replicate means of the
// lattice rules have heavier tails than the normal: each truncated variable
// running into its far tail leaves a cusp at the edge of the unit cube, and
// the rule's point nearest to it dominates the error. Measured over 3000
// estimates of orthants with one-factor references, the t quantile alone
// missed 0.7 % of them, 1.4 times it 0.1 % (worst 1.8 times the quantile):
// the error estimate is the quantile times that factor.
constexpr int kReplicates = 32;
constexpr double kReplicateQuantile = 3.6334563497583;
constexpr double kTailFactor = 1.4;

struct TiltedTolerance {
  int64_t maxevl;
  double abseps;
  double releps;
  bool log_target;  // tolerances bound the error of log P (the relative error of P)
};

struct TiltedAnswer {
  double log_value;
  double log_error;     // error of log P
  double value;         // P (0 when it underflows)
  double error;         // error of P
  int status;           // 0 tolerance met, 1 budget spent
  int64_t evaluations;
  double log_bound;     // psi*, an upper bound of log P
  bool saddle_converged;
};

// The probability that lower <= X <= upper (standardized limits, codes as
// in the libraries, packed correlations), X normal (nu = 0) or t with nu >= 1
// degrees of freedom (integer or not), n <= kMaxVariables. Returns false (and nothing
// else) when the matrix makes a constrained variable depend on the others:
// the sequential form has no interval for it.
bool tilted_probability(TiltedState& state, int n, double nu, const double* lower,
                        const double* upper, const int* infi, const double* corr,
                        const TiltedTolerance& tolerance, TiltedAnswer& answer);

// The two halves of tilted_probability: the sequential form and the
// saddle point (false as above), then the estimate for them.
bool prepare_tilted(TiltedState& state, int n, double nu, const double* lower, const double* upper,
                    const int* infi, const double* corr);
void estimate_tilted(TiltedState& state, const TiltedTolerance& tolerance, TiltedAnswer& answer);

// log of the weight exp(psi) of the point u (dimension: d - 1 normal, d t)
// under the state's form and saddle; the sequential variables go to z.
double log_weight(TiltedState& state, const double* u, double* z);

}  // namespace ormid::tilted

#endif
