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

// The same at several points in one pass: the points' recurrences are
// independent, so running them side by side keeps the processor busy while
// each waits on its own divisions (a step of one point is a chain of two
// divisions). Each result is exactly run_recurrence's, whatever the kernel.
// The kernels: two SSE2 pairs (4 points, the baseline) and two AVX2 quads
// (8 points), chosen at run time by what the processor supports.
enum class LaneKernel { kBaseline, kAvx2 };
constexpr int kMaxLanes = 8;

int lane_count(LaneKernel kernel);
bool kernel_available(LaneKernel kernel);
LaneKernel widest_lane_kernel();

// t[0 .. lane_count(kernel) - 1] in, out likewise.
void run_recurrence_lanes(LaneKernel kernel, const RuleFamily& rule, const double* t,
                          RecurrenceValue* out);

}  // namespace ormid::quad

#endif
