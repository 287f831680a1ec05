/* Gauss quadrature rules of probability densities (libormid-quad).
 *
 * Threads: calls may overlap and run in parallel: the library keeps no
 * state between calls and takes no lock.
 *
 * Densities, each normalised to mass 1 (so the weights of every rule, fixed
 * end nodes included, sum to 1):
 *   beta (Jacobi):      u^alf (1-u)^bet / B(alf+1, bet+1) on (0, 1)
 *   gamma (Laguerre):   x^alf e^-x / Gamma(alf+1) on (0, inf)
 *   generalised Hermite: |x|^alf e^(-x^2) / Gamma((alf+1)/2) on the real line
 * with alf, bet > -1. Nodes come out in increasing order; w[i] is the weight
 * of x[i]; x and w need room for n doubles each and must not overlap.
 *
 * Parameter check: every function except GaussMaster and dllGaussMaster
 * checks its parameters; a parameter <= -1 or not a number makes the
 * library write "Gauss package: parameter out of range: %g\n" with that
 * value to standard error and end the process with exit status 1, before
 * any output is written. The host's own process ends, with no chance to
 * recover, so a host checks every parameter itself before calling:
 *
 *   if (!(alf > -1 && alf < HUGE_VAL) || !(bet > -1 && bet < HUGE_VAL))
 *     return refuse("rule parameters must be finite and above -1");
 *
 * (the comparisons are false for NaN as well; an infinite parameter passes
 * the library's check but gives no rule). Where parameters are very large,
 * check the result too: every node and weight finite and the weights
 * summing to 1 within about 1e-10 (ormid rule does both).
 *
 * n = 0 gives the rule of the fixed nodes alone (nothing written for the
 * Gauss and Hermite rules). n < 0 writes nothing at all, end weights
 * included. Weights too small for a double come out as 0 (or subnormal).
 *
 * The dll* wrappers take every argument by address as a double; n and
 * confl are truncated toward zero to 32-bit integers (NaN becomes 0, values
 * beyond the 32-bit range saturate); they return 0.
 */
#ifndef ORMID_QUAD_H
#define ORMID_QUAD_H

/* Cost: the time for a rule of n nodes grows about as n^2 (every node
 * takes work proportional to n): about 7 s at n = 16000 and 114 s at
 * n = 64000 were measured. Nothing bounds n but the host's arrays, so a
 * host that takes n from its users should bound it itself.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* The rule engine, with no parameter check.
 *   n      number of nodes
 *   alf    first parameter (exponent of x, or of u)
 *   bet    second parameter (exponent of 1-u); unused when confl != 0
 *   confl  nonzero: Laguerre rule; 0: Jacobi rule in t = u / (1-u)
 *   x      out: n nodes (x in the Laguerre case, t = u / (1-u) otherwise)
 *   w      out: n weights (scratch during the call)
 * Parameters for which the zeros cannot be bracketed in double precision
 * (not a number, infinite, or far outside the families' range) give n NaN
 * nodes and weights. */
void GaussMaster(int n, double alf, double bet, int confl, double* x, double* w);

/* Gauss rule of the beta density, nodes in (0, 1); exact to degree 2n-1.
 *   n, alf, bet  size and parameters; x, w  out: n nodes and weights */
void Jacobi(int n, double alf, double bet, double* x, double* w);

/* Gauss rule of the gamma density; exact to degree 2n-1.
 *   n, alf  size and parameter; x, w  out: n nodes and weights */
void Laguerre(int n, double alf, double* x, double* w);

/* Returns when a > -1; otherwise reports a and ends the process.
 *   a  the parameter to check */
void GaussCheck(double a);

/* Gauss-Radau rule of the beta density with the node 0; exact to degree 2n.
 *   n    number of free nodes
 *   alf, bet  parameters
 *   x, w out: n free nodes in (0, 1) and their weights
 *   w0   out: weight of the node 0 */
void Radau_Jacobi(int n, double alf, double bet, double* x, double* w, double* w0);

/* Gauss-Lobatto rule of the beta density with the nodes 0 and 1; exact to
 * degree 2n+1.
 *   n    number of free nodes
 *   alf, bet  parameters
 *   x, w out: n free nodes in (0, 1) and their weights
 *   w0   out: weight of the node 0
 *   w1   out: weight of the node 1 */
void Lobatto_Jacobi(int n, double alf, double bet, double* x, double* w, double* w0,
                    double* w1);

/* Gauss-Radau rule of the gamma density with the node 0; exact to degree 2n.
 *   n    number of free nodes
 *   alf  parameter
 *   x, w out: n free nodes and their weights
 *   w0   out: weight of the node 0 */
void Radau_Laguerre(int n, double alf, double* x, double* w, double* w0);

/* Generalised Gauss-Hermite rule, symmetric about 0 (0 is a node when n is
 * odd); exact to degree 2n-1.
 *   n    number of nodes
 *   alf  parameter
 *   x, w out: n nodes and weights */
void Hermite(int n, double alf, double* x, double* w);

/* The n/2 positive nodes of the n-point Hermite rule (n even).
 *   n    number of nodes of the whole rule
 *   alf  parameter
 *   x, w out: n/2 nodes and weights */
void Even_Hermite(int n, double alf, double* x, double* w);

/* The (n-1)/2 positive nodes of the n-point Hermite rule (n odd).
 *   n    number of nodes of the whole rule
 *   alf  parameter
 *   x, w out: n/2 nodes and weights
 *   w0   out: weight of the node 0 */
void Odd_Hermite(int n, double alf, double* x, double* w, double* w0);

/* Host wrappers (all by address, doubles):
 *   n      number of (free) nodes, truncated to an integer
 *   alf    first parameter; bet  second parameter
 *   confl  dllGaussMaster only: truncated to an integer, nonzero = Laguerre
 *   x, w   out: nodes and weights
 *   w0, w1 out: weights of the fixed nodes 0 and 1
 * Each returns 0. */
int dllGaussMaster(double* n, double* alf, double* bet, double* confl, double* x, double* w);
int dllJacobi(double* n, double* alf, double* bet, double* x, double* w);
int dllLaguerre(double* n, double* alf, double* x, double* w);
int dllRadauJacobi(double* n, double* alf, double* bet, double* x, double* w, double* w0);
int dllLobattoJacobi(double* n, double* alf, double* bet, double* x, double* w, double* w0,
                     double* w1);
int dllHermite(double* n, double* alf, double* x, double* w);

#ifdef __cplusplus
}
#endif

#endif
