// Integrands with known integrals for the subregion integrator's tests.
#ifndef ORMID_TESTS_SUBREGION_TEST_INTEGRANDS_H
#define ORMID_TESTS_SUBREGION_TEST_INTEGRANDS_H

#include <cmath>
#include <vector>

#include "mvt/subregion/integrand.h"

namespace ormid_test {

// prod_i x_i^p_i, counting its evaluations and remembering every point.
struct Monomial {
  std::vector<int> powers;
  long calls = 0;
  bool record = false;
  std::vector<std::vector<double>> points;

  static double evaluate(void* context, int dim, const double* x) {
    auto& m = *static_cast<Monomial*>(context);
    ++m.calls;
    if (m.record) m.points.emplace_back(x, x + dim);
    double v = 1;
    for (int i = 0; i < dim; ++i) v *= std::pow(x[i], m.powers[i]);
    return v;
  }
  ormid::subregion::Integrand integrand() { return {&Monomial::evaluate, this}; }
};

// Any callable of (dim, x), counting evaluations.
template <class F>
struct Counted {
  F f;
  long calls = 0;
  static double evaluate(void* context, int dim, const double* x) {
    auto& c = *static_cast<Counted*>(context);
    ++c.calls;
    return c.f(dim, x);
  }
  ormid::subregion::Integrand integrand() { return {&Counted::evaluate, this}; }
};

template <class F>
Counted<F> counted(F f) {
  return Counted<F>{f};
}

}  // namespace ormid_test

#endif
