// The rule sizes and Korobov multipliers of the classic lattice method.
#ifndef ORMID_MVT_CLASSIC_KOROBOV_RULES_H
#define ORMID_MVT_CLASSIC_KOROBOV_RULES_H

namespace ormid::classic {

constexpr int kKorobovRuleCount = 17;
constexpr int kKorobovColumns = 40;  // column k serves dimension k + 1; column 40 is unused (0)
constexpr int kMaxKorobovDimension = 40;

// Prime rule sizes, each about 1.5 times the previous one.
constexpr int kKorobovPrimes[kKorobovRuleCount] = {173,  263,  397,   593,   887,   1327,
                                                   1997, 2999, 4493,  6737,  10111, 15161,
                                                   22751, 34127, 51193, 76801, 115183};

// Multiplier C(np, k), np = 1..17, k = 1..40, stored column by column at
// (np - 1) + 17 (k - 1). Written by tools/lattice_table from the given
// entries in tools/lattice_table/classic_fixed.txt; each other entry is the
// multiplier (2..p/2, prime to p) with the smallest mean square error of the
// randomly shifted, tent-transformed rule on the tool's smooth product test
// function. tools/lattice_table/classic_table.md has the command line.
constexpr int kKorobovGenerators[kKorobovRuleCount * kKorobovColumns] = {
#include "mvt/classic/korobov_generators.inc"
};

inline int korobov_multiplier(int np, int column) {
  return kKorobovGenerators[(np - 1) + kKorobovRuleCount * (column - 1)];
}

}  // namespace ormid::classic

#endif
