// Arithmetic on clock times (timespec), for progress intervals and timed
// waits.
#ifndef ORMID_API_TIMESPEC_ARITHMETIC_H
#define ORMID_API_TIMESPEC_ARITHMETIC_H

#include <time.h>

namespace ormid::api {

// t plus seconds (at most 10^6 of them: a wait that long is no wait).
inline timespec later(timespec t, double seconds) {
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

inline bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace ormid::api

#endif
