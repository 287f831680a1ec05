// Gauss rules of the beta density u^alf (1-u)^bet / B(alf+1, bet+1) on
// (0, 1), of the gamma density x^alf e^-x / Gamma(alf+1) on (0, inf) and of
// the generalised Hermite density |x|^alf e^(-x^2) / Gamma((alf+1)/2), with
// their Radau and Lobatto variants. Weights of every rule, fixed end nodes
// included, sum to 1; nodes are increasing.
//
// Parameters are checked with gauss_check (the process ends on alf or bet
// <= -1 or not a number). n < 0 writes nothing at all (arrays and end
// weights alike) once the parameters have passed the check.
#ifndef ORMID_QUAD_RULES_H
#define ORMID_QUAD_RULES_H

namespace ormid::quad {

// n-point Gauss rule of the beta density; nodes in (0, 1).
void jacobi(int n, double alf, double bet, double* x, double* w);
// n-point Gauss rule of the gamma density.
void laguerre(int n, double alf, double* x, double* w);

// n free nodes in (0, 1) plus the node 0 with weight *w0; exact to degree 2n.
void radau_jacobi(int n, double alf, double bet, double* x, double* w, double* w0);
// n free nodes plus 0 (weight *w0) and 1 (weight *w1); exact to degree 2n+1.
void lobatto_jacobi(int n, double alf, double bet, double* x, double* w, double* w0,
                    double* w1);
// n free nodes in (0, inf) plus the node 0 with weight *w0; exact to degree 2n.
void radau_laguerre(int n, double alf, double* x, double* w, double* w0);

// The n/2 positive nodes of the n-point Hermite rule (n even).
void even_hermite(int n, double alf, double* x, double* w);
// The (n-1)/2 positive nodes of the n-point Hermite rule (n odd), and in *w0
// the weight of the node 0.
void odd_hermite(int n, double alf, double* x, double* w, double* w0);
// The whole n-point Hermite rule, symmetric about 0.
void hermite(int n, double alf, double* x, double* w);

}  // namespace ormid::quad

#endif
