// Student t distribution function, quantile and reciprocal density for
// integer degrees of freedom nu >= 1, and the normal quantile that starts the
// quantile's tail approximation. These serve the classic integration methods.
// None of them has a normal branch: nu < 1 is outside their domain, where
// each of them returns not-a-number (the formulas would give meaningless
// values or 0/1 steps); the methods refuse such problems before these are
// reached (see method_domain.h).
#ifndef ORMID_MVT_CLASSIC_T_FUNCTIONS_H
#define ORMID_MVT_CLASSIC_T_FUNCTIONS_H

namespace ormid::classic {

// One-entry cache of the normalising constant of the reciprocal density,
// keyed on the degrees of freedom (nuold = 0: nothing cached yet).
struct TDensityCache { double nuold = 0; double constant = 0; };

// P(T <= t) for Student t with nu degrees of freedom (studnt_). An infinite
// t gives exactly 0 or 1.
double t_cdf(int nu, double t);

// 1 / f(t), f the Student t density with nu degrees of freedom (stdjac_).
double t_density_reciprocal(TDensityCache& cache, int nu, double t);

// The t with t_cdf(nu, t) = q for 0 < q < 1; a large finite value with the
// sign of q - 0.5 for q outside (0, 1) or not a number (stdinv_). Tail
// probabilities min(q, 1 - q) below 1e-8 are solved on the tail itself (see
// t_tail_quantile.h), to full precision; a quantile beyond the range of
// doubles (nu = 1 and q below about 2e-309) is the largest double.
double t_quantile(TDensityCache& cache, int nu, double q);

// Standard normal quantile; -8.5 or 8.5 outside the open interval (0, 1)
// (phinv_).
double classic_normal_quantile(double p);

}  // namespace ormid::classic

#endif
