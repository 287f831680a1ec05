// Sizes and Korobov multipliers of the randomized lattice rules.
#ifndef ORMID_MVT_LATTICE_LATTICE_TABLES_H
#define ORMID_MVT_LATTICE_LATTICE_TABLES_H

#include <stdint.h>

namespace ormid::lattice {

constexpr int kLatticeSizeCount = 28;
constexpr int kLatticeColumns = 99;  // dimensions 2..100

// Rule sizes, smallest first (entry 25, 601942, is even).
extern const int32_t kLatticeSizes[kLatticeSizeCount];

// Multiplier of the rule of size index np (1..28) in dimension dim (2..100)
// at (np - 1) + 28 (dim - 2): stored column by column.
extern const int32_t kLatticeGenerators[kLatticeColumns * kLatticeSizeCount];

inline int32_t lattice_multiplier(int np, int dim) {
  return kLatticeGenerators[(np - 1) + kLatticeSizeCount * (dim - 2)];
}

}  // namespace ormid::lattice

#endif
