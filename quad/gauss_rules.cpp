// The Jacobi and Laguerre rules on top of the engine.
#include "quad/gauss_engine.h"
#include "quad/parameter_check.h"
#include "quad/rules.h"

namespace ormid::quad {

void jacobi(int n, double alf, double bet, double* x, double* w) {
  gauss_check(alf);
  gauss_check(bet);
  gauss_master(n, alf, bet, 0, x, w);
  for (int i = 0; i < n; ++i) x[i] = x[i] / (1.0 + x[i]);
}

void laguerre(int n, double alf, double* x, double* w) {
  gauss_check(alf);
  gauss_master(n, alf, 0.0, 1, x, w);
}

}  // namespace ormid::quad
