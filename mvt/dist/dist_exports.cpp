// Exported univariate and bivariate functions: every argument by address,
// results returned as doubles.
#include "common/export.h"
#include "ormid/distributions.h"
#include "mvt/dist/bivariate.h"
#include "mvt/dist/univariate.h"

extern "C" {

ORMID_EXPORT double mvphi_(double* z) { return ormid::normal_cdf(*z); }

ORMID_EXPORT double mvphnv_(double* p) { return ormid::normal_quantile(*p); }

ORMID_EXPORT double mvstdt_(int* nu, double* t) { return ormid::student_cdf(*nu, *t); }

// The result has the magnitude of a and takes its sign from the test b >= 0, so a negative zero in
// b counts as positive: a = -3, b = -0.0 gives 3.
ORMID_EXPORT double d_sign(double* a, double* b) { return ormid::sign_transfer(*a, *b); }

// Unlike mvstdt_, nu below 1 does not select the normal distribution here: the series divides by
// nu and takes its length from it, so nu must be at least 1.
ORMID_EXPORT double mvbvtl_(int* nu, double* h, double* k, double* r) {
  return ormid::bvt_lower_orthant(*nu, *h, *k, *r);
}

ORMID_EXPORT double mvbvu_(double* h, double* k, double* r) {
  return ormid::bvn_upper_orthant(*h, *k, *r);
}

ORMID_EXPORT double mvbvn_(double* lower, double* upper, int* codes, double* r) {
  // The limits and codes are arrays and pass through as pointers; only r is read here.
  return ormid::bvn_rectangle(lower, upper, codes, *r);
}

ORMID_EXPORT double mvbvt_(int* nu, double* lower, double* upper, int* codes, double* r) {
  return ormid::bivariate_rectangle(*nu, lower, upper, codes, *r);
}

ORMID_EXPORT double mvbvtc_(int* nu, double* lower, double* upper, int* codes, double* r) {
  return ormid::bivariate_complement(*nu, lower, upper, codes, *r);
}

}  // extern "C"
