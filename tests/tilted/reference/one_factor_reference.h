// One row of the one-factor reference tables (one_factor_*.inc, written by
// one_factor_references.py): n variables with lower limits a and loadings
// sqrt(rho) (pattern 0; pattern 1 varies both by variable), upper limits
// +inf, nu degrees of freedom (0: normal), and log P of the rectangle.
#ifndef ORMID_TESTS_TILTED_REFERENCE_ONE_FACTOR_REFERENCE_H
#define ORMID_TESTS_TILTED_REFERENCE_ONE_FACTOR_REFERENCE_H

struct OneFactorReference {
  int n;
  double nu;
  double rho;
  int pattern;
  double a, log_p;
};

#endif
