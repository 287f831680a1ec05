// State that the classic methods of one library share for the life of the
// process: the uniform generator, the reciprocal-density cache and the
// separation integrand of the latest setup. Each shared library links its
// own copy of the classic exports group and so owns its own instance.
//
// The rule on degrees of freedom and dimension that every classic method
// applies before its setup lives in mvt/classic/method_domain.h.
#ifndef ORMID_MVT_CLASSIC_LIBRARY_STATE_H
#define ORMID_MVT_CLASSIC_LIBRARY_STATE_H

#include "common/cancel_flag.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/t_functions.h"
#include "mvt/rng/combined_mrg.h"

namespace ormid::classic {

struct ClassicLibraryState {
  CombinedMrgState uniform = kClassicUniformStart;   // uni_, shared by every classic method of the library
  TDensityCache density;                             // stdjac_ cache
  SeparationIntegrand integrand;                     // fncmvt_0_ state
  // Asked by the methods' drivers between blocks of points; null in the
  // libraries (common/cancel_flag.h).
  CancelFlag* cancel = nullptr;
};

// The one instance of the library this code is linked into (defined in the classic exports group;
// hidden, so each library has its own).
ClassicLibraryState& classic_library_state();

// uni_: next_uniform(s.uniform)
double uni(ClassicLibraryState& s);

}  // namespace ormid::classic

#endif
