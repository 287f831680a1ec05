// Student t quantiles far in the tails. There the one correction step of
// the quantile works on q - P(T <= t), a difference of two numbers near 0
// or 1 whose digits are gone: by a tail probability of 1e-16 the quantile is
// wrong in its first digit (or infinite). Below kFarTail the quantile is
// solved on the tail probability itself, which has a form without
// cancellation:
//
//   P(T <= -s) = f(s) s / nu * K(x),  x = nu / (nu + s^2),  s > 0,
//
// f the t density and K the continued fraction of the regularised
// incomplete beta function I_x(nu/2, 1/2) with its leading factor taken out
// (K tends to 1 as s grows).
#ifndef ORMID_MVT_CLASSIC_T_TAIL_QUANTILE_H
#define ORMID_MVT_CLASSIC_T_TAIL_QUANTILE_H

#include "mvt/classic/t_functions.h"

namespace ormid::classic {

// Tail probabilities below this are solved by t_tail_quantile; above it
// the quantile's own correction step keeps at least half of its digits.
constexpr double kFarTail = 1e-8;

// log P(T <= -s) for s > 0 and nu >= 1.
double log_t_lower_tail(TDensityCache& cache, int nu, double s);

// The s > 0 with P(T <= -s) = p, for 0 < p < kFarTail and nu >= 1.
double t_tail_quantile(TDensityCache& cache, int nu, double p);

}  // namespace ormid::classic

#endif
