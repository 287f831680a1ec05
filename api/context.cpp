/*
 * Manages the life of a context: its memory, its seed streams and the pools of per-worker scratch.
 * Creation allocates the parts that calls share and then seeds them; the pools start empty and
 * grow on demand. Batch rows restart a worker's states from a numbered stream, while the
 * sequential states run on from call to call until a reseed.
 */
#include "api/context.h"

#include <stdlib.h>

#include <new>

#include "common/export.h"

namespace ormid::api {

namespace {

// Grows a context's pool of `have` objects to `count` (never shrinks),
// each made by `create` (null when out of memory); returns how many the
// pool holds, fewer than asked when memory ran out.
template <class T, class Create>
int grow_pool(T**& pool, int& have, int count, Create create) {
  if (count <= have) return have;
  // The result goes to a temporary, so that on failure the old array is still owned by the context
  // and still usable.
  void* grown = realloc(pool, sizeof(T*) * static_cast<size_t>(count));
  if (!grown) return have;
  pool = static_cast<T**>(grown);
  while (have < count) {
    T* item = create();
    if (!item) break;
    // The count rises only once an object exists, so after a partial growth the free loops visit
    // real objects only.
    pool[have++] = item;
  }
  return have;
}

RowFormCache* create_row_form() {
  RowFormCache* cache = static_cast<RowFormCache*>(malloc(sizeof(RowFormCache)));
  // malloc leaves the contents undefined; the flag must be cleared before anything looks at the
  // cache.
  if (cache) cache->valid = false;
  return cache;
}

}  // namespace

int reserve_workers(ormid_context& c, int count) {
  return grow_pool(c.workers, c.worker_count, count, create_states);
}

int reserve_row_forms(ormid_context& c, int count) {
  return grow_pool(c.row_forms, c.row_form_count, count, create_row_form);
}

int reserve_gradient_workers(ormid_context& c, int count) {
  // A worker needs both kinds of scratch, so the smaller number counts: with 8 asked for and
  // memory for 6 states, at most 6 is returned.
  const int states = reserve_workers(c, count);
  if (states < count) count = states;
  const int works = grow_pool(c.gradient_workers, c.gradient_worker_count, count,
                              create_gradient_work);
  return works < count ? works : count;
}

// The start depends on the seed and k, not on the worker, which keeps a batch row's result
// independent of the thread that runs it. Row 3 of a batch with row_offset 10 uses stream 13.
void start_stream(const ormid_context& c, MethodStates& s, int method, uint64_t k) {
  reset_method_states(s, method, stream_state(c.streams, c.streams.lattice, k),
                      stream_state(c.streams, c.streams.classic, k));
}

}  // namespace ormid::api

using ormid::api::MethodStates;

extern "C" {

// Must also cope with a half-built context, since creation calls it when an allocation fails.
ORMID_EXPORT void ormid_context_free(ormid_context* c) {
  if (!c) return;
  for (int i = 0; i < c->worker_count; ++i) ormid::api::free_states(c->workers[i]);
  free(c->workers);
  for (int i = 0; i < c->row_form_count; ++i) free(c->row_forms[i]);
  free(c->row_forms);
  for (int i = 0; i < c->gradient_worker_count; ++i)
    ormid::api::free_gradient_work(c->gradient_workers[i]);
  free(c->gradient_workers);
  ormid::api::free_gradient_work(c->gradient_sequential);
  ormid::api::free_states(c->sequential);
  free(c->form);
  free(c->work);
  free(c);
}

ORMID_EXPORT int ormid_context_reseed(ormid_context* c, uint64_t seed) {
  if (!c) return ORMID_ERR_NULL_ARGUMENT;
  const ormid::api::ContextUse use(c);
  if (!use.taken()) return ORMID_ERR_BUSY;
  // Atomic because ormid_context_seed may read the seed while this call holds the context.
  __atomic_store_n(&c->seed, seed, __ATOMIC_RELAXED);
  ormid::api::set_seed(c->streams, seed);
  ormid::api::reset_states(*c->sequential, c->streams.lattice, c->streams.classic);
  return ORMID_OK;
}

ORMID_EXPORT ormid_context* ormid_context_create(uint64_t seed, int* error) {
  void* p = malloc(sizeof(ormid_context));
  // The parentheses value-initialize the struct: pool pointers and counts start at zero, which
  // grow_pool and ormid_context_free both rely on.
  ormid_context* c = p ? new (p) ormid_context() : nullptr;
  if (c) {
    c->sequential = ormid::api::create_states();
    c->form = static_cast<ormid::api::SharedForm*>(malloc(sizeof(ormid::api::SharedForm)));
    c->work = static_cast<double*>(
        malloc(sizeof(double) * ormid::api::kMaxDimension * ormid::api::kMaxDimension));
    if (!c->sequential || !c->form || !c->work) {
      ormid_context_free(c);
      c = nullptr;
    }
  }
  if (error) *error = c ? ORMID_OK : ORMID_ERR_NO_MEMORY;
  if (c) ormid_context_reseed(c, seed);
  return c;
}

// Only reads the seed (atomically), so it may run beside a call on the context.
ORMID_EXPORT uint64_t ormid_context_seed(const ormid_context* c) {
  return c ? __atomic_load_n(&c->seed, __ATOMIC_RELAXED) : 0;
}

}  // extern "C"
