#include "api/method_states.h"

#include <stdlib.h>

#include <new>

#include "ormid/ormid.h"

namespace ormid::api {

void reset_states(MethodStates& s, const CombinedMrgState& lattice_uniform,
                  const CombinedMrgState& classic_uniform) {
  new (&s) MethodStates();
  s.lattice.uniform = lattice_uniform;
  s.classic.uniform = classic_uniform;
  s.tilted.uniform = lattice_uniform;
}

void reset_method_states(MethodStates& s, int method, const CombinedMrgState& lattice_uniform,
                         const CombinedMrgState& classic_uniform) {
  if (method == ORMID_TILTED || method == ORMID_AUTO) {
    // The tilted working storage is rewritten by every problem: only the
    // generator starts afresh.
    s.tilted.uniform = lattice_uniform;
  }
  // The tilted method hands problems it cannot put in sequential form
  // (singular matrices) to the lattice method, so it resets that too.
  if (method == ORMID_LATTICE || method == ORMID_TILTED || method == ORMID_AUTO) {
    new (&s.lattice) lattice::LatticeLibraryState();
    s.lattice.uniform = lattice_uniform;
    return;
  }
  new (&s.classic) classic::ClassicLibraryState();
  s.classic.uniform = classic_uniform;
  if (method == ORMID_KOROBOV) new (&s.kromvt) classic::KorobovProgress();
  if (method == ORMID_SUBREGION) new (&s.subregion) subregion::SubregionState();
  if (method == ORMID_SPHERICAL) new (&s.spherical) spherical::SphericalMethodState();
}

MethodStates* create_states() {
  void* p = malloc(sizeof(MethodStates));
  return p ? new (p) MethodStates() : nullptr;
}

void free_states(MethodStates* s) { free(s); }  // trivially destructible

}  // namespace ormid::api
