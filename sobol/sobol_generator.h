// Sobol quasi-random points in up to six dimensions with 30 bits of
// resolution, produced one at a time in Gray-code order.
#ifndef ORMID_SOBOL_SOBOL_GENERATOR_H
#define ORMID_SOBOL_SOBOL_GENERATOR_H

#include <stdint.h>

namespace ormid {
namespace sobol {

constexpr int kDimensions = 6;
constexpr int kLevels = 30;

// Degree of the primitive polynomial of each dimension.
constexpr uint64_t kDegree[kDimensions] = {1, 2, 3, 3, 4, 4};
// Inner coefficients of each polynomial x^d + a(1) x^(d-1) + ... + a(d-1) x + 1,
// with a(l) at bit d-1-l: x+1, x^2+x+1, x^3+x+1, x^3+x^2+1, x^4+x+1, x^4+x^3+1.
constexpr uint64_t kInnerCoefficients[kDimensions] = {0, 1, 1, 2, 1, 4};

// 2^-30: turns a 30-bit integer coordinate into a number in [0, 1).
constexpr double kScale = 9.313225746154785e-10;

// Everything the generator carries from one request to the next.
struct State {
  // Direction numbers, level-major: level j (1..30) of dimension k (1..6) is
  // direction[(j - 1) * 6 + (k - 1)]. Until the first start, levels 1 to 4
  // hold the odd initial values m (m < 2^j) and the higher levels are 0; the
  // first start replaces them by m * 2^(30 - j) and fills every level.
  uint64_t direction[kLevels * kDimensions];
  uint64_t point[kDimensions];  // current point, 30-bit integers
  uint64_t requests;            // point requests since the last start
  double scale;                 // 0 until the tables are built, then 2^-30
};

// The state at load time: tables not built.
constexpr State kLoadState = {
    {
        1, 1, 1, 1, 1, 1,     // level 1
        3, 1, 3, 3, 1, 1,     // level 2
        5, 7, 7, 3, 3, 5,     // level 3
        15, 11, 5, 15, 13, 9  // level 4; levels 5 to 30 are 0
    },
    {0, 0, 0, 0, 0, 0},
    0,
    0.0,
};

// Restarts the sequence: clears the current point and the request counter
// and, the first time, builds the direction-number table in place. Returns 0
// when it built the table and 1 when the table was already built.
int start(State& s);

// Hands out the next point: advances the counter, updates the first
// min(count, 6) coordinates by one exclusive-or each and writes them into
// x[0 .. min(count, 6) - 1]; a count of 0 writes nothing. Returns 0, or 1
// without writing when the counter's low 30 bits are all ones (the 30 bits
// are exhausted); the counter advances either way. Requires count >= 0.
int next_point(State& s, int32_t count, double* x);

}  // namespace sobol
}  // namespace ormid

#endif
