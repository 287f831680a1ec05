#include "mvt/lattice/lattice_tables.h"

namespace ormid::lattice {

const int32_t kLatticeSizes[kLatticeSizeCount] = {
    31,    47,    73,    113,   173,    263,    397,    593,    907,    1361,
    2053,  3079,  4621,  6947,  10427,  15641,  23473,  35221,  52837,  79259,
    118891, 178349, 267523, 401287, 601942, 902933, 1354471, 2031713};

// Columns for two, three and 100 dimensions and the choice set of the
// size-31 row are given; every other entry was chosen by
// tools/lattice_table (see its README for the figure of merit and the
// command that regenerates this file).
const int32_t kLatticeGenerators[kLatticeColumns * kLatticeSizeCount] = {
#include "mvt/lattice/lattice_generators.inc"
};

}  // namespace ormid::lattice
