/*
 * Allocates method states and returns them to their starting values by constructing new objects
 * over the old ones, then installs the given generator states. The generators must be set last,
 * since construction overwrites them.
 */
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
}

void reset_method_states(MethodStates& s, int method, const CombinedMrgState& lattice_uniform,
                         const CombinedMrgState& classic_uniform) {
  // The lattice method needs its own part only. The other parts keep old contents, which is
  // harmless because a classic method resets its parts here before it runs.
  if (method == ORMID_LATTICE) {
    new (&s.lattice) lattice::LatticeLibraryState();
    s.lattice.uniform = lattice_uniform;
    return;
  }
  new (&s.classic) classic::ClassicLibraryState();
  s.classic.uniform = classic_uniform;
  // At most one of these three applies; another method needs only the shared classic part.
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
