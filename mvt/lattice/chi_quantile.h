// Upper quantile of the chi distribution, which turns the last lattice
// coordinate into the radial scale of a Student t problem.
#ifndef ORMID_MVT_LATTICE_CHI_QUANTILE_H
#define ORMID_MVT_LATTICE_CHI_QUANTILE_H

namespace ormid::lattice {

// log of the chi density's normalizing constant 1/(2^(nu/2-1) Gamma(nu/2))
// for the last degrees of freedom seen (no = 0: none yet).
struct ChiCache {
  int no = 0;
  double lkn = 0.0;
};

// The r >= 0 with P(chi_nu > r) = p (mvchnv_); uses and refreshes the cache.
double chi_upper_quantile(ChiCache& cache, int nu, double p);

// One corrected estimate of that quantile starting from r (mvchnc_): one
// Newton step with a second-order term on P(chi_nu > r) = p. safeguarded:
// an r at which p - P(chi_nu > r) is lost in rounding is a root as far as
// the arithmetic can tell and is returned as it is, instead of a step made
// of rounding noise (the exported routine). chi_upper_quantile takes the
// plain steps: it checks that they settle and otherwise brackets the root
// itself.
double chi_quantile_correction(double lkn, int nu, double p, double r, bool safeguarded = false);

// The same quantile for real degrees of freedom nu > 0 (fractional ones,
// as Welch-Satterthwaite gives them), with lkn = chi_log_constant_real(nu):
// Newton steps on the logarithm of the smaller tail P(chi_nu > r) =
// Q(nu/2, r^2/2) or its complement, to a relative step of 1e-13, with a
// bracketed search as the safeguard. At least as accurate as the integer
// quantile (whose corrections stop at a step of 1e-6); no cache.
double real_chi_upper_quantile(double nu, double lkn, double p);
double chi_log_constant_real(double nu);

}  // namespace ormid::lattice

#endif
