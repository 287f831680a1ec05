// Progress reports and cancellation for work that runs on the calling
// thread (ormid_probability, ormid_quantile): the calling thread cannot
// wait for the callback while it integrates, so the drivers reach it
// through the cancel flag's poll, between passes and blocks of points, at
// most every progress_interval seconds.
#ifndef ORMID_API_CALLER_PROGRESS_H
#define ORMID_API_CALLER_PROGRESS_H

#include <stdint.h>
#include <time.h>

#include "api/call_checks.h"
#include "common/cancel_flag.h"

namespace ormid::api {

struct CallerProgress {
  CancelFlag flag;  // first member: the poll finds the rest from it
  ormid_progress_callback progress = nullptr;
  void* user = nullptr;
  double interval = 0;
  int64_t done = 0;   // passed to the callback as rows_done
  int64_t total = 0;  // passed as rows_total
  timespec due{};     // the next report is not made before this time

  // With no callback in `call` the flag is never raised.
  CallerProgress(const CallOptions& call, int64_t total);

  // The flag for solve_row: null without a callback (nothing to ask).
  CancelFlag* cancel() { return progress ? &flag : nullptr; }

  // Reports `done` now when a report is due; true when the callback asked
  // to stop (the flag is then raised).
  bool report_if_due();
};

}  // namespace ormid::api

#endif
