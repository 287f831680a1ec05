// Everything the tilted method keeps: its uniform generator (continued
// from call to call, or started at a row's stream) and the working storage
// of one problem, allocated with the state and reused by every call.
#ifndef ORMID_MVT_TILTED_TILTED_STATE_H
#define ORMID_MVT_TILTED_TILTED_STATE_H

#include "common/cancel_flag.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/tilted/saddle_point.h"
#include "mvt/tilted/sequential_form.h"

namespace ormid::tilted {

struct TiltedState {
  CombinedMrgState uniform;
  SequentialForm form;
  FormScratch form_scratch;
  Saddle saddle;
  SaddleScratch saddle_scratch;
  double point[kMaxVariables + 1];    // one quasi-random point
  double shift[kMaxVariables + 1];    // its replicate's random shift
  long long generator[kMaxVariables + 1];  // lattice generator powers
  double z[kMaxVariables];            // one draw of the sequential variables
  double scale;                       // its scale s = r / sqrt(nu) (1 normal)
  // Asked between passes and blocks of points, and between blocks of
  // proposals of the sampler; null: never stopped.
  CancelFlag* cancel = nullptr;
};

}  // namespace ormid::tilted

#endif
