// Standard normal variates for the random reflections of the
// spherical-radial method: a rectangle-wedge-tail method over a table of 64
// strips of equal area, drawing on the classic methods' uniform generator.
#ifndef ORMID_MVT_SPHERICAL_NORMAL_VARIATE_H
#define ORMID_MVT_SPHERICAL_NORMAL_VARIATE_H

#include "mvt/rng/combined_mrg.h"

namespace ormid::spherical {

// One standard normal variate (rnor_). Consumes two uniforms in the common
// case, more in the rare wedge and tail cases; the sequence is fixed by the
// state of `uniform`.
double normal_variate(CombinedMrgState& uniform);

}  // namespace ormid::spherical

#endif
