// Infinity codes outside 0..2 at the bivariate routines.
#ifndef ORMID_MVT_DIST_BIVARIATE_CODES_H
#define ORMID_MVT_DIST_BIVARIATE_CODES_H

namespace ormid {

// A negative code leaves its variable unrestricted and a code above 2
// means both limits, as in the multivariate routines. Writes the codes in
// 0..2 to `reduced` and returns false when both variables stay restricted;
// otherwise stores the answer (the univariate probability of the
// restricted variable, or 1) in `probability` and returns true.
bool reduce_bivariate_codes(int nu, const double lower[2], const double upper[2],
                            const int codes[2], int reduced[2], double* probability);

}  // namespace ormid

#endif
