// Quantiles of the standard normal and of Student t, refined on the
// distribution function the methods use.
#ifndef ORMID_API_UNIVARIATE_QUANTILE_H
#define ORMID_API_UNIVARIATE_QUANTILE_H

namespace ormid::api {

// The z with P(T <= z) = p, 0 < p < 1, for T standard normal (nu = 0) or
// Student t with nu >= 1 degrees of freedom.
double standard_quantile(int nu, double p);

// P(T <= z) for the same T.
double standard_cdf(int nu, double z);

}  // namespace ormid::api

#endif
