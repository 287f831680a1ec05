// Exact draws of the normal or t vector conditioned on the rectangle, by
// accept-reject with the tilted proposal: a proposal z (and r) is accepted
// with probability exp(psi(z) - psi*), which is at most 1 because psi* is
// the maximum of psi over the constraint set at the saddle point's tilt.
// Accepted draws have exactly the conditional distribution.
#ifndef ORMID_MVT_TILTED_TRUNCATED_SAMPLER_H
#define ORMID_MVT_TILTED_TRUNCATED_SAMPLER_H

#include <stdint.h>

#include "mvt/rng/combined_mrg.h"
#include "mvt/tilted/tilted_state.h"

namespace ormid::tilted {

// One draw for the problem prepare_tilted has set up in the state (its
// saddle point converged), from the generator g, with at most
// max_proposals proposals. Writes t (n values, the caller's variable order,
// standardized: correlation scale, divided by s for the t case) and adds
// the proposals made to *proposals. False when max_proposals ran out or
// state.cancel stopped the draw.
bool draw_truncated(TiltedState& state, CombinedMrgState& g, int64_t max_proposals, double* t,
                    int64_t* proposals);

}  // namespace ormid::tilted

#endif
