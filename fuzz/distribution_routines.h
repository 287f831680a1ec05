// Routine-level distribution functions of the multivariate libraries, with
// every argument by address (they have no public header of their own).
#ifndef ORMID_FUZZ_DISTRIBUTION_ROUTINES_H
#define ORMID_FUZZ_DISTRIBUTION_ROUTINES_H

extern "C" {
double mvphi_(double* z);
double mvphnv_(double* p);
double mvstdt_(int* nu, double* t);
double d_sign(double* a, double* b);
double mvbvtl_(int* nu, double* h, double* k, double* r);
double mvbvu_(double* h, double* k, double* r);
double mvbvn_(double* lower, double* upper, int* codes, double* r);
double mvbvt_(int* nu, double* lower, double* upper, int* codes, double* r);
double mvbvtc_(int* nu, double* lower, double* upper, int* codes, double* r);
}

#endif
