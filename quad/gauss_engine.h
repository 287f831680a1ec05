// The Gauss rule engine: nodes and weights of the n-point Gauss rule of the
// gamma density (confluent case) or of the beta density (Jacobi case, nodes
// in the half-line variable t = u / (1 - u)), weights summing to 1.
#ifndef ORMID_QUAD_GAUSS_ENGINE_H
#define ORMID_QUAD_GAUSS_ENGINE_H

#include "quad/sturm_recurrence.h"

namespace ormid::quad {

// Writes x[0 .. n-1] (increasing) and w[0 .. n-1]; w is scratch during the
// call. No parameter check. n <= 0 writes nothing. Every call terminates:
// when the zeros cannot be bracketed within the double range (parameters
// that are not numbers, or far outside the families' range) every node and
// weight is set to NaN.
// Uses the widest kernel of the recurrence that the processor supports.
void gauss_master(int n, double alf, double bet, int confl, double* x, double* w);

// The same with the given kernel (which must be available): every kernel
// gives the same nodes and weights to the bit.
void gauss_master_with(LaneKernel kernel, int n, double alf, double bet, int confl, double* x,
                       double* w);

// Refinement steps allowed per zero before the safeguarded Newton iteration
// is abandoned for bisection. Zeros that converge have needed up to about
// 300 (Laguerre, Jacobi and Hermite rules of up to 1000 points); those that
// do not are almost always caught earlier as exact limit cycles.
constexpr int kNewtonStepLimit = 1000;

}  // namespace ormid::quad

#endif
