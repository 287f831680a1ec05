#include "api/psd_check.h"

#include <math.h>

namespace ormid::api {

bool positive_semidefinite(int n, const double* corr, double* work) {
  for (int i = 0; i < n; ++i) {
    work[i * n + i] = 1.0;
    for (int j = 0; j < i; ++j) work[i * n + j] = work[j * n + i] = corr[i * (i - 1) / 2 + j];
  }
  bool done[100] = {};
  for (int step = 0; step < n; ++step) {
    int p = -1;
    for (int i = 0; i < n; ++i)
      if (!done[i] && (p < 0 || work[i * n + i] > work[p * n + p])) p = i;
    const double d = work[p * n + p];
    if (!(d >= -kPsdTolerance)) return false;
    if (d <= kPsdTolerance) {
      // Every remaining pivot is (close to) 0: the rest of the matrix must
      // vanish as well, as any 2x2 minor with a larger entry is negative.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (!done[i] && !done[j] && i != j && !(fabs(work[i * n + j]) <= kPsdTolerance))
            return false;
      return true;
    }
    done[p] = true;
    for (int i = 0; i < n; ++i) {
      if (done[i]) continue;
      const double lip = work[i * n + p] / d;
      for (int j = 0; j < n; ++j)
        if (!done[j]) work[i * n + j] -= lip * work[p * n + j];
    }
  }
  return true;
}

}  // namespace ormid::api
