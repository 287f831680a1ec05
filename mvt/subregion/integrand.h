// The function the subregion integrator works on: a value at a point of the
// unit cube of a given dimension. A plain function pointer with a context
// keeps the integrator free of templates and of the integrand's own state.
#ifndef ORMID_MVT_SUBREGION_INTEGRAND_H
#define ORMID_MVT_SUBREGION_INTEGRAND_H

namespace ormid::subregion {

struct Integrand {
  double (*evaluate)(void* context, int dim, const double* x);
  void* context;

  double operator()(int dim, const double* x) const { return evaluate(context, dim, x); }
};

}  // namespace ormid::subregion

#endif
