/*
 * Draws one uniform number from the generator the classic methods share.
 */
#include "mvt/classic/library_state.h"

namespace ormid::classic {

double uni(ClassicLibraryState& s) { return next_uniform(s.uniform); }

}  // namespace ormid::classic
