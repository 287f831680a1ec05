// Three-term recurrence of the Jacobi and generalised Laguerre rules, with
// the count of sign changes that locates their zeros.
#ifndef ORMID_QUAD_STURM_RECURRENCE_H
#define ORMID_QUAD_STURM_RECURRENCE_H

#include <stdint.h>

namespace ormid::quad {

// The rule being built: its degree n and the parameters of its density.
struct RuleFamily {
  double alf;
  double bet;  // unused in the confluent case
  int confl;   // nonzero: generalised Laguerre; 0: Jacobi in t = u / (1 - u)
  int n;
};

// The degree-n values at one point t. The recurrence is linear and
// homogeneous in (p, q), so it runs on values rescaled by exact powers of
// two whenever they leave [2^-512, 2^512]; the true values are
// p * 2^scale and q * 2^scale. A rescaling changes no rounding, so p, q
// and every ratio of them are bit for bit those of the unscaled recurrence
// wherever that one stays finite, and large rules no longer overflow.
struct RecurrenceValue {
  int count;      // sign changes of p_0 ... p_n: the number of zeros below t
  double p;       // scaled degree-n polynomial value
  double q;       // scaled degree-n derivative term
  int64_t scale;  // binary exponent of the scaling
};

RecurrenceValue run_recurrence(const RuleFamily& rule, double t);

// The same at kLanes points in one pass: the points' recurrences are
// independent, so running them side by side keeps the processor busy while
// each waits on its own divisions (a step of one point is a chain of two
// divisions; eight points in four SSE2 pairs keep the divider busy). Each
// result is exactly run_recurrence's.
constexpr int kLanes = 8;
void run_recurrence_lanes(const RuleFamily& rule, const double (&t)[kLanes],
                          RecurrenceValue (&out)[kLanes]);

}  // namespace ormid::quad

#endif
