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
// (np - 1) + 17 (k - 1). Written by tools/lattice_table from
// tools/lattice_table/classic_fixed.txt (see the README there for the figure
// of merit and the command line); each searched entry lies in 2..p/2 and is
// prime to p.
constexpr int kKorobovGenerators[kKorobovRuleCount * kKorobovColumns] = {
#include "mvt/classic/korobov_generators.inc"
};

inline int korobov_multiplier(int np, int column) {
  return kKorobovGenerators[(np - 1) + kKorobovRuleCount * (column - 1)];
}

}  // namespace ormid::classic

#endif
