#include "api/caller_progress.h"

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

timespec later(timespec t, double seconds) {
  if (seconds > 1e6) seconds = 1e6;
  const long long ns = static_cast<long long>(seconds * 1e9);
  t.tv_sec += static_cast<time_t>(ns / 1000000000);
  t.tv_nsec += static_cast<long>(ns % 1000000000);
  if (t.tv_nsec >= 1000000000) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000;
  }
  return t;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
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
