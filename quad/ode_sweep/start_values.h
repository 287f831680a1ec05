// Where the sweeps over the zeros start: a point between the singular end
// of the interval and the first zero, where the polynomial's power series
// about that end converges at once and without cancellation.
#ifndef ORMID_QUAD_ODE_SWEEP_START_VALUES_H
#define ORMID_QUAD_ODE_SWEEP_START_VALUES_H

namespace ormid::quad::sweep {

// The polynomial (normalised to 1 at the end) and its derivative.
struct StartValue {
  double p;
  double dp;
};

// A point below the first zero of L_n^(a), a > -1, and of the degree-n
// polynomial of u^a (1-u)^b on (0, 1): a quarter of a lower bound of that
// zero (the first zero j of the Bessel function J_a has j^2 > 4(a+1)).
double laguerre_start_point(int n, double a);
double jacobi_start_point(int n, double a, double b);

// L_n^(a)(x) / L_n^(a)(0) = 1F1(-n; a+1; x), at such a point.
StartValue laguerre_near_zero(int n, double a, double x);
// P(u) / P(0) = 2F1(-n, n+a+b+1; a+1; u), at such a point.
StartValue jacobi_near_zero(int n, double a, double b, double u);

}  // namespace ormid::quad::sweep

#endif
