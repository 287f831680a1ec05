// The integral of a smooth density over a short interval by composite
// 20-point Gauss-Legendre rules, with the sum scaled by the density at the
// interval's end so that nothing underflows before it is formed. Used
// where a difference of two tail probabilities would cancel.
#ifndef ORMID_MVT_TAILS_DENSITY_INTEGRAL_H
#define ORMID_MVT_TAILS_DENSITY_INTEGRAL_H

#include <math.h>

namespace ormid::tails {

constexpr double kLegendreNodes[10] = {
    0.0765265211334973338, 0.2277858511416450781, 0.3737060887154195607,
    0.5108670019508270980, 0.6360536807265150254, 0.7463319064601507926,
    0.8391169718222188234, 0.9122344282513259059, 0.9639719272779137913,
    0.9931285991850949248};
constexpr double kLegendreWeights[10] = {
    0.1527533871307258507, 0.1491729864726037467, 0.1420961093183820513,
    0.1316886384491766269, 0.1181945319615184174, 0.1019301198172404351,
    0.0832767415767047487, 0.0626720483341090636, 0.0406014298003869413,
    0.0176140071391521183};

// Integral over [a, b] of exp(log_density(x)) in `pieces` equal pieces, in
// x, or in s = log x (0 < a) when `logarithmic`: there power-law tails are
// smooth.
template <class LogDensity>
double density_integral(double a, double b, int pieces, bool logarithmic,
                        const LogDensity& log_density) {
  const double lo = logarithmic ? log(a) : a;
  const double hi = logarithmic ? log(b) : b;
  auto log_integrand = [&](double u) {
    return logarithmic ? log_density(exp(u)) + u : log_density(u);
  };
  const double left = log_integrand(lo), right = log_integrand(hi);
  const double anchor = left > right ? left : right;
  const double width = (hi - lo) / pieces;
  double sum = 0;
  for (int k = 0; k < pieces; ++k) {
    const double mid = lo + (k + 0.5) * width;
    for (int i = 0; i < 10; ++i) {
      const double d = 0.5 * width * kLegendreNodes[i];
      sum += kLegendreWeights[i] *
             (exp(log_integrand(mid - d) - anchor) + exp(log_integrand(mid + d) - anchor));
    }
  }
  return exp(anchor + log(0.5 * width * sum));
}

}  // namespace ormid::tails

#endif
