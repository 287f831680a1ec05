#include "api/context.h"

#include <stdlib.h>

#include <new>

#include "common/export.h"

namespace ormid::api {

int reserve_workers(ormid_context& c, int count) {
  if (count <= c.worker_count) return c.worker_count;
  void* grown = realloc(c.workers, sizeof(MethodStates*) * static_cast<size_t>(count));
  if (!grown) return c.worker_count;
  c.workers = static_cast<MethodStates**>(grown);
  while (c.worker_count < count) {
    MethodStates* s = create_states();
    if (!s) break;
    c.workers[c.worker_count++] = s;
  }
  return c.worker_count;
}

int reserve_gradient_workers(ormid_context& c, int count) {
  const int states = reserve_workers(c, count);
  if (states < count) count = states;
  if (count > c.gradient_worker_count) {
    void* grown = realloc(c.gradient_workers, sizeof(GradientWork*) * static_cast<size_t>(count));
    if (!grown) return c.gradient_worker_count;
    c.gradient_workers = static_cast<GradientWork**>(grown);
    while (c.gradient_worker_count < count) {
      GradientWork* w = create_gradient_work();
      if (!w) break;
      c.gradient_workers[c.gradient_worker_count++] = w;
    }
  }
  return c.gradient_worker_count < count ? c.gradient_worker_count : count;
}

void start_stream(const ormid_context& c, MethodStates& s, int method, uint64_t k) {
  reset_method_states(s, method, stream_state(c.streams, c.streams.lattice, k),
                      stream_state(c.streams, c.streams.classic, k));
}

}  // namespace ormid::api

using ormid::api::MethodStates;

extern "C" {

ORMID_EXPORT void ormid_context_free(ormid_context* c) {
  if (!c) return;
  for (int i = 0; i < c->worker_count; ++i) ormid::api::free_states(c->workers[i]);
  free(c->workers);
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
  c->seed = seed;
  ormid::api::set_seed(c->streams, seed);
  ormid::api::reset_states(*c->sequential, c->streams.lattice, c->streams.classic);
  return ORMID_OK;
}

ORMID_EXPORT ormid_context* ormid_context_create(uint64_t seed, int* error) {
  void* p = malloc(sizeof(ormid_context));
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

ORMID_EXPORT uint64_t ormid_context_seed(const ormid_context* c) { return c ? c->seed : 0; }

}  // extern "C"
