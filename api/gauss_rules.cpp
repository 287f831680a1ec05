// ormid_gauss_rule: the rules of the quadrature core with the parameters
// checked here first, so that a parameter out of range is an error code and
// the core's check (which ends the process) is never reached. Small rules
// come from the recurrence engine (O(n^2), the libraries' own values);
// from a size on, where it is faster, the O(n) sweep along the
// polynomials' differential equations takes over, and the engine remains
// its fallback.
#include <math.h>

#include "common/export.h"
#include "ormid/ormid.h"
#include "quad/ode_sweep/sweep_rules.h"
#include "quad/rules.h"

namespace {

bool parameter_in_range(double a) { return a > -1 && a - a == 0; }

bool beta_family(int family) {
  return family == ORMID_RULE_JACOBI || family == ORMID_RULE_RADAU_JACOBI ||
         family == ORMID_RULE_LOBATTO_JACOBI;
}

// Smallest n for which each family (ORMID_RULE_* order) is swept: the
// engine's cost grows with n^2 and the sweep's with n, and the sweep is
// the faster from about 48 to 64 nodes on in every family (measured by
// benchmarks/quad/gauss_sweep_benchmark).
constexpr int kSweepFrom[] = {64, 64, 64, 64, 64, 64};

// Largest n the recurrence engine builds when the sweep has failed (about
// 0.1 s at this size).
constexpr int kEngineFallbackLimit = 3000;

bool swept(int family, int n, double alf, double bet, double* x, double* w, double* w0,
           double* w1) {
  if (n < kSweepFrom[family]) return false;
  namespace sweep = ormid::quad::sweep;
  switch (family) {
    case ORMID_RULE_JACOBI: return sweep::jacobi(n, alf, bet, x, w);
    case ORMID_RULE_LAGUERRE: return sweep::laguerre(n, alf, x, w);
    case ORMID_RULE_HERMITE: return sweep::hermite(n, alf, x, w);
    case ORMID_RULE_RADAU_JACOBI: return sweep::radau_jacobi(n, alf, bet, x, w, w0);
    case ORMID_RULE_LOBATTO_JACOBI: return sweep::lobatto_jacobi(n, alf, bet, x, w, w0, w1);
    default: return sweep::radau_laguerre(n, alf, x, w, w0);
  }
}

}  // namespace

extern "C" ORMID_EXPORT int ormid_gauss_rule(int family, int n, double alf, double bet, double* x,
                                             double* w, double* w0, double* w1) {
  if (family < ORMID_RULE_JACOBI || family > ORMID_RULE_RADAU_LAGUERRE)
    return ORMID_ERR_RULE_FAMILY;
  if (n < 0) return ORMID_ERR_RULE_SIZE;
  if (!parameter_in_range(alf) || (beta_family(family) && !parameter_in_range(bet)))
    return ORMID_ERR_RULE_PARAMETER;
  if ((n > 0 && (!x || !w)) ||
      ((family == ORMID_RULE_RADAU_JACOBI || family == ORMID_RULE_RADAU_LAGUERRE ||
        family == ORMID_RULE_LOBATTO_JACOBI) && !w0) ||
      (family == ORMID_RULE_LOBATTO_JACOBI && !w1))
    return ORMID_ERR_NULL_ARGUMENT;
  if (swept(family, n, alf, bet, x, w, w0, w1)) return ORMID_OK;
  // Where the sweep fails (parameters in the thousands and beyond) the
  // engine builds the rule, but its cost grows with n^2: past a size where
  // that would take seconds the answer is that there is no rule.
  if (n > kEngineFallbackLimit) return ORMID_ERR_RULE_PARAMETER;
  switch (family) {
    case ORMID_RULE_JACOBI: ormid::quad::jacobi(n, alf, bet, x, w); break;
    case ORMID_RULE_LAGUERRE: ormid::quad::laguerre(n, alf, x, w); break;
    case ORMID_RULE_HERMITE: ormid::quad::hermite(n, alf, x, w); break;
    case ORMID_RULE_RADAU_JACOBI: ormid::quad::radau_jacobi(n, alf, bet, x, w, w0); break;
    case ORMID_RULE_LOBATTO_JACOBI:
      ormid::quad::lobatto_jacobi(n, alf, bet, x, w, w0, w1);
      break;
    default: ormid::quad::radau_laguerre(n, alf, x, w, w0); break;
  }
  // Parameters far outside the range the engine can bracket give NaN.
  for (int i = 0; i < n; ++i)
    if (x[i] != x[i] || w[i] != w[i]) return ORMID_ERR_RULE_PARAMETER;
  return ORMID_OK;
}
