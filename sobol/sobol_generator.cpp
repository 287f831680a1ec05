#include "sobol/sobol_generator.h"

namespace ormid {
namespace sobol {

namespace {

uint64_t& direction_at(State& s, int level, int dim) {
  return s.direction[(level - 1) * kDimensions + (dim - 1)];
}

// Fills levels 1 to 30 of one dimension from its initial values.
void build_dimension(State& s, int dim) {
  const int d = static_cast<int>(kDegree[dim - 1]);
  for (int j = 1; j <= d; ++j) {
    direction_at(s, j, dim) <<= (kLevels - j);
  }
  for (int j = d + 1; j <= kLevels; ++j) {
    uint64_t i = direction_at(s, j - d, dim);
    i ^= i >> d;
    uint64_t bits = kInnerCoefficients[dim - 1];
    for (int l = d - 1; l >= 1; --l) {
      if (bits & 1u) i ^= direction_at(s, j - l, dim);
      bits >>= 1;
    }
    direction_at(s, j, dim) = i;
  }
}

}  // namespace

int start(State& s) {
  for (int k = 0; k < kDimensions; ++k) s.point[k] = 0;
  s.requests = 0;
  // A built table no longer holds the initial value 1 at level 1.
  if (direction_at(s, 1, 1) != 1) return 1;
  s.scale = kScale;
  for (int k = 1; k <= kDimensions; ++k) build_dimension(s, k);
  return 0;
}

int next_point(State& s, int32_t count, double* x) {
  constexpr uint64_t kLowBits = (uint64_t{1} << kLevels) - 1;
  const uint64_t low = s.requests & kLowBits;
  ++s.requests;
  if (low == kLowBits) return 1;
  // Level of the lowest zero bit of the counter, from 1.
  const int level = 1 + __builtin_ctzll(~low);
  const int dims = count < kDimensions ? static_cast<int>(count) : kDimensions;
  for (int k = 1; k <= dims; ++k) {
    s.point[k - 1] ^= direction_at(s, level, k);
    x[k - 1] = static_cast<double>(s.point[k - 1]) * s.scale;
  }
  return 0;
}

}  // namespace sobol
}  // namespace ormid
