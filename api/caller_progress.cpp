#include "api/caller_progress.h"

#include "api/timespec_arithmetic.h"

namespace ormid::api {
namespace {

// The coarse clock costs a few nanoseconds, little beside a block of
// integrand values; its resolution of a few milliseconds is plenty for
// reports meant for people.
timespec now() {
  timespec t;
#ifdef CLOCK_MONOTONIC_COARSE
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) == 0) return t;
#endif
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

bool poll(CancelFlag* flag) { return reinterpret_cast<CallerProgress*>(flag)->report_if_due(); }

}  // namespace

CallerProgress::CallerProgress(const CallOptions& call, int64_t rows_total)
    : progress(call.progress),
      user(call.progress_user),
      interval(call.progress_interval),
      total(rows_total) {
  if (progress) {
    flag.poll = &poll;
    due = later(now(), interval);
  }
}

bool CallerProgress::report_if_due() {
  if (!progress) return false;
  if (cancel_raised(&flag)) return true;
  const timespec t = now();
  if (before(t, due)) return false;
  due = later(t, interval);
  if (progress(user, done, total) == 0) return false;
  raise_cancel(&flag);
  return true;
}

}  // namespace ormid::api
