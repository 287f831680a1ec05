// Exported functions of libormid-quad. The mixed-case functions take n and
// the parameters by value; the dll* wrappers take every argument by address
// as a double, truncate n and confl to 32-bit integers and return 0.
// The library holds no state between calls.
#include "common/export.h"
#include "common/host_value.h"
#include "quad/gauss_engine.h"
#include "quad/parameter_check.h"
#include "quad/rules.h"

using ormid::host_int;

extern "C" {

// Parameters go to the engine unchecked, unlike in the rules below. With confl 0 the nodes stay in
// the half-line variable t, where Jacobi maps them back by t / (1 + t): t = 3 becomes 0.75.
ORMID_EXPORT void GaussMaster(int n, double alf, double bet, int confl, double* x, double* w) {
  ormid::quad::gauss_master(n, alf, bet, confl, x, w);
}

ORMID_EXPORT void Jacobi(int n, double alf, double bet, double* x, double* w) {
  ormid::quad::jacobi(n, alf, bet, x, w);
}

ORMID_EXPORT void Laguerre(int n, double alf, double* x, double* w) {
  ormid::quad::laguerre(n, alf, x, w);
}

ORMID_EXPORT void GaussCheck(double a) { ormid::quad::gauss_check(a); }

// n counts the free nodes only; w0 receives the weight of the fixed node 0. With n = 1 and alf =
// bet = 0 the node is 2/3 with weight 3/4, and w0 is 1/4.
ORMID_EXPORT void Radau_Jacobi(int n, double alf, double bet, double* x, double* w,
                               double* w0) {
  ormid::quad::radau_jacobi(n, alf, bet, x, w, w0);
}

// w0 belongs to the end 0 and w1 to the end 1, both outside the n entries of x and w. With n = 1
// and alf = bet = 0 they are 1/6 each, and the node 1/2 has weight 2/3.
ORMID_EXPORT void Lobatto_Jacobi(int n, double alf, double bet, double* x, double* w,
                                 double* w0, double* w1) {
  ormid::quad::lobatto_jacobi(n, alf, bet, x, w, w0, w1);
}

ORMID_EXPORT void Radau_Laguerre(int n, double alf, double* x, double* w, double* w0) {
  ormid::quad::radau_laguerre(n, alf, x, w, w0);
}

ORMID_EXPORT void Hermite(int n, double alf, double* x, double* w) {
  ormid::quad::hermite(n, alf, x, w);
}

// Fills n / 2 entries with the positive nodes only, so the weights sum to 1/2; Hermite adds the
// mirror images.
ORMID_EXPORT void Even_Hermite(int n, double alf, double* x, double* w) {
  ormid::quad::even_hermite(n, alf, x, w);
}

ORMID_EXPORT void Odd_Hermite(int n, double alf, double* x, double* w, double* w0) {
  ormid::quad::odd_hermite(n, alf, x, w, w0);
}

// The 0 returned is no status: a failed bracketing shows only as NaN in x and w.
ORMID_EXPORT int dllGaussMaster(double* n, double* alf, double* bet, double* confl, double* x,
                                double* w) {
  ormid::quad::gauss_master(host_int(*n), *alf, *bet, host_int(*confl), x, w);
  return 0;
}

// A parameter that fails the check ends the host process, so the return is not reached.
ORMID_EXPORT int dllJacobi(double* n, double* alf, double* bet, double* x, double* w) {
  ormid::quad::jacobi(host_int(*n), *alf, *bet, x, w);
  return 0;
}

ORMID_EXPORT int dllLaguerre(double* n, double* alf, double* x, double* w) {
  ormid::quad::laguerre(host_int(*n), *alf, x, w);
  return 0;
}

ORMID_EXPORT int dllRadauJacobi(double* n, double* alf, double* bet, double* x, double* w,
                                double* w0) {
  ormid::quad::radau_jacobi(host_int(*n), *alf, *bet, x, w, w0);
  return 0;
}

ORMID_EXPORT int dllLobattoJacobi(double* n, double* alf, double* bet, double* x, double* w,
                                  double* w0, double* w1) {
  ormid::quad::lobatto_jacobi(host_int(*n), *alf, *bet, x, w, w0, w1);
  return 0;
}

ORMID_EXPORT int dllHermite(double* n, double* alf, double* x, double* w) {
  ormid::quad::hermite(host_int(*n), *alf, x, w);
  return 0;
}

}  // extern "C"
