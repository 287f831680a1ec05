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
#include "api/row_forms.h"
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
  int busy;  // 1 while a call uses the context (atomic; see ContextUse)
  ormid::api::RowFormCache** row_forms;  // per worker, for rows with their own matrix or df
  int row_form_count;
  // Scratch of gradients, allocated by the first gradient call that needs
  // it: one for the continuing calls, one per batch worker.
  ormid::api::GradientWork* gradient_sequential;
  ormid::api::GradientWork** gradient_workers;
  int gradient_worker_count;
};

namespace ormid::api {

// Marks a context in use for the life of the object. Every function that
// reads or writes a context takes it first: a second call while one runs
// gets taken() == false and must return ORMID_ERR_BUSY without touching
// the context. One compare-exchange at entry and one store at exit.
class ContextUse {
 public:
  explicit ContextUse(ormid_context* context) : context_(context) {
    int expected = 0;
    if (!context_ ||
        !__atomic_compare_exchange_n(&context_->busy, &expected, 1, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED))
      context_ = nullptr;
  }
  ~ContextUse() {
    if (context_) __atomic_store_n(&context_->busy, 0, __ATOMIC_RELEASE);
  }
  ContextUse(const ContextUse&) = delete;
  ContextUse& operator=(const ContextUse&) = delete;
  bool taken() const { return context_ != nullptr; }

 private:
  ormid_context* context_;
};

// Makes sure the context holds at least `count` worker states; returns the
// number it holds (less when memory ran out).
int reserve_workers(ormid_context& context, int count);

// Makes sure the context holds at least `count` row form caches (allocated
// by the first batch whose rows bring their own matrices or df); returns
// the number it holds.
int reserve_row_forms(ormid_context& context, int count);
// Makes sure the context holds at least `count` worker states and as many
// gradient scratches; returns the number of both it holds.
int reserve_gradient_workers(ormid_context& context, int count);

// Puts the states of stream k of the context's seed, fresh, into s (only
// the parts the method uses).
void start_stream(const ormid_context& context, MethodStates& s, int method, uint64_t k);

}  // namespace ormid::api

#endif
