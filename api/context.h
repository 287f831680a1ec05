// The context: a seed's streams, the continuing method states of
// ormid_probability, the scratch of the problem checks, and the method
// states of batch workers (allocated by the first batch that needs them,
// kept for the next ones).
#ifndef ORMID_API_CONTEXT_H
#define ORMID_API_CONTEXT_H

#include <stdint.h>

#include "api/gradient_row.h"
#include "api/method_states.h"
#include "api/problem_form.h"
#include "api/seed_streams.h"
#include "ormid/ormid.h"

struct ormid_context {
  uint64_t seed;
  ormid::api::SeedStreams streams;
  ormid::api::MethodStates* sequential;
  ormid::api::SharedForm* form;
  double* work;  // kMaxDimension^2 doubles
  ormid::api::MethodStates** workers;
  int worker_count;
  // Scratch of gradients, allocated by the first gradient call that needs
  // it: one for the continuing calls, one per batch worker.
  ormid::api::GradientWork* gradient_sequential;
  ormid::api::GradientWork** gradient_workers;
  int gradient_worker_count;
};

namespace ormid::api {

// Makes sure the context holds at least `count` worker states; returns the
// number it holds (less when memory ran out).
int reserve_workers(ormid_context& context, int count);

// Makes sure the context holds at least `count` worker states and as many
// gradient scratches; returns the number of both it holds.
int reserve_gradient_workers(ormid_context& context, int count);

// Puts the states of stream k of the context's seed, fresh, into s (only
// the parts the method uses).
void start_stream(const ormid_context& context, MethodStates& s, int method, uint64_t k);

}  // namespace ormid::api

#endif
