// The rows of a batch shared out to POSIX threads one at a time, for every
// batch function (probabilities, log-probabilities, gradients). Row i is
// solved by whichever worker claims it; the task starts it at its own
// stream, so its result does not depend on which thread runs it or when.
// The calling thread works too, unless it reports progress, in which case
// it waits on a condition variable between calls of the callback and
// raises the cancel flag the workers ask between and inside rows; a batch
// on one thread with a callback runs on the calling thread, which then
// reports from inside the rows through the flag's poll.
#ifndef ORMID_API_ROW_RUNNER_H
#define ORMID_API_ROW_RUNNER_H

#include <stdint.h>

#include "api/call_checks.h"
#include "common/cancel_flag.h"

namespace ormid::api {

// What a batch does with one row.
class RowTask {
 public:
  // Solves row i with the scratch of worker k (0 <= k < threads), asking
  // `cancel` (never null) inside the row; a row the flag stopped is written
  // as not computed. Returns ORMID_OK or the row's own error code.
  virtual int solve(int worker, int64_t i, CancelFlag* cancel) = 0;
  // Writes row i as not computed (never claimed: the batch was cancelled).
  virtual void not_computed(int64_t i) = 0;

 protected:
  ~RowTask() = default;
};

// The number of threads a batch of `rows` asks for: the option, the
// machine's cores for 0, never more than the rows.
int requested_threads(const CallOptions& call, int64_t rows);

// Runs rows 0..rows-1 of `task` on `threads` workers (1..kMaxThreads, each
// with its own scratch in the task). Returns ORMID_ERR_THREAD when no
// thread could be started for a batch with a callback, ORMID_ERR_CANCELLED
// when the callback asked to stop, else the code of the first row (in row
// order) that had an error, or ORMID_OK.
int run_row_task(RowTask& task, int64_t rows, int threads, const CallOptions& call);

}  // namespace ormid::api

#endif
