// One instance of every state the methods keep between calls, as each of
// the libraries holds one: the lattice integrator's generator, integrand,
// chi cache and driver; the classic methods' shared generator, density
// cache and integrand; the Korobov method's progress; the subregion
// method's work space; the spherical-radial method's state and radial
// cache; the tilted method's generator and working storage. A context owns one for its continuing calls and one per batch
// worker.
#ifndef ORMID_API_METHOD_STATES_H
#define ORMID_API_METHOD_STATES_H

#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/lattice/lattice_integrator.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/spherical/spherical_method.h"
#include "mvt/subregion/subregion_driver.h"
#include "mvt/tilted/tilted_state.h"

namespace ormid::api {

struct MethodStates {
  lattice::LatticeLibraryState lattice;
  classic::ClassicLibraryState classic;
  classic::KorobovProgress kromvt;
  subregion::SubregionState subregion;
  spherical::SphericalMethodState spherical;
  tilted::TiltedState tilted;  // its generator starts where the lattice one does
};

// The states of a fresh process with the two generators set as given.
void reset_states(MethodStates& s, const CombinedMrgState& lattice_uniform,
                  const CombinedMrgState& classic_uniform);

// Like reset_states, but only the states `method` uses (cheaper per row).
void reset_method_states(MethodStates& s, int method, const CombinedMrgState& lattice_uniform,
                         const CombinedMrgState& classic_uniform);

// A value-initialized MethodStates on the heap (malloc), or null.
MethodStates* create_states();
void free_states(MethodStates* s);

}  // namespace ormid::api

#endif
