// Gauss rules of the beta, gamma and generalised Hermite densities in O(n):
// the nodes are swept over one by one along the differential equation of
// the orthogonal polynomial (see zero_sweep.h), starting next to the end
// of the interval where the nodes crowd, from the polynomial's power series
// about that end (the Hermite sweep from 0, where the values are known);
// the weights are rho(x_i) / v'(x_i)^2 (rho the density, v the polynomial
// in its normal form), normalised to their sum.
// Same densities, parameters, layout and normalisation as quad/rules.h.
//
// Weights below the smallest normal double (2.2e-308) are returned as 0.
// Every function returns false when a sweep fails (the arrays then hold
// nothing of use, and the caller falls back to the recurrence engine);
// parameters must already be checked (alf, bet finite and > -1, n >= 1).
#ifndef ORMID_QUAD_ODE_SWEEP_SWEEP_RULES_H
#define ORMID_QUAD_ODE_SWEEP_SWEEP_RULES_H

namespace ormid::quad::sweep {

bool jacobi(int n, double alf, double bet, double* x, double* w);
bool laguerre(int n, double alf, double* x, double* w);
bool hermite(int n, double alf, double* x, double* w);
bool radau_jacobi(int n, double alf, double bet, double* x, double* w, double* w0);
bool lobatto_jacobi(int n, double alf, double bet, double* x, double* w, double* w0,
                    double* w1);
bool radau_laguerre(int n, double alf, double* x, double* w, double* w0);

}  // namespace ormid::quad::sweep

#endif
