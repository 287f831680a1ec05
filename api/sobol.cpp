// Sobol generator objects over the core generator: each object owns its
// own tables, so several may run in parallel.
#include <stdlib.h>

#include <new>

#include "common/export.h"
#include "ormid/ormid.h"
#include "sobol/sobol_generator.h"

struct ormid_sobol {
  ormid::sobol::State state;
  int dimension;
};

namespace {

constexpr uint64_t kLastIndex = (uint64_t{1} << ormid::sobol::kLevels) - 1;

// Direction number of level j (from 1) and dimension k (from 1).
uint64_t direction(const ormid::sobol::State& s, int j, int k) {
  return s.direction[(j - 1) * ormid::sobol::kDimensions + (k - 1)];
}

}  // namespace

extern "C" {

ORMID_EXPORT ormid_sobol* ormid_sobol_create(int dimension, int* error) {
  if (dimension < 1 || dimension > ormid::sobol::kDimensions) {
    if (error) *error = ORMID_ERR_SOBOL_DIMENSION;
    return nullptr;
  }
  void* p = malloc(sizeof(ormid_sobol));
  if (!p) {
    if (error) *error = ORMID_ERR_NO_MEMORY;
    return nullptr;
  }
  ormid_sobol* s = new (p) ormid_sobol{ormid::sobol::kLoadState, dimension};
  ormid::sobol::start(s->state);
  if (error) *error = ORMID_OK;
  return s;
}

ORMID_EXPORT void ormid_sobol_free(ormid_sobol* s) { free(s); }

ORMID_EXPORT int ormid_sobol_next(ormid_sobol* s, double* x) {
  if (!s || !x) return ORMID_ERR_NULL_ARGUMENT;
  if (s->state.requests >= kLastIndex) return ORMID_ERR_SOBOL_EXHAUSTED;
  ormid::sobol::next_point(s->state, s->dimension, x);
  return ORMID_OK;
}

ORMID_EXPORT int ormid_sobol_fill(ormid_sobol* s, size_t count, double* x, size_t* written) {
  if (written) *written = 0;
  if (!s || (!x && count > 0)) return ORMID_ERR_NULL_ARGUMENT;
  const uint64_t left = kLastIndex - s->state.requests;
  const size_t n = count < left ? count : static_cast<size_t>(left);
  for (size_t i = 0; i < n; ++i)
    ormid::sobol::next_point(s->state, s->dimension, x + i * static_cast<size_t>(s->dimension));
  if (written) *written = n;
  return n < count ? ORMID_ERR_SOBOL_EXHAUSTED : ORMID_OK;
}

ORMID_EXPORT int ormid_sobol_skip(ormid_sobol* s, uint64_t index) {
  if (!s) return ORMID_ERR_NULL_ARGUMENT;
  if (index > kLastIndex) return ORMID_ERR_SOBOL_EXHAUSTED;
  // Point k is the exclusive-or of the direction numbers of the levels
  // whose bits are set in the Gray code of k.
  const uint64_t gray = index ^ (index >> 1);
  for (int k = 1; k <= s->dimension; ++k) {
    uint64_t point = 0;
    for (int j = 1; j <= ormid::sobol::kLevels; ++j)
      if ((gray >> (j - 1)) & 1u) point ^= direction(s->state, j, k);
    s->state.point[k - 1] = point;
  }
  s->state.requests = index;
  return ORMID_OK;
}

ORMID_EXPORT uint64_t ormid_sobol_index(const ormid_sobol* s) { return s ? s->state.requests : 0; }

}  // extern "C"
