// Running mean and spread of independent replicate estimates of one
// integral, all of the same kind (same rule size, or single samples of one
// distribution), kept so that two tallies can be merged exactly.
#ifndef ORMID_MVT_HONEST_REPLICATE_TALLY_H
#define ORMID_MVT_HONEST_REPLICATE_TALLY_H

#include <stdint.h>

namespace ormid::honest {

struct ReplicateTally {
  int64_t count = 0;
  double mean = 0;
  double squares = 0;  // sum of squared deviations from the mean

  void add(double v) {
    ++count;
    const double d = v - mean;
    mean += d / static_cast<double>(count);
    squares += d * (v - mean);
  }

  // A batch of `n` samples summarized by its mean and the estimated
  // variance of that mean (sample variance / n).
  void add_batch(int64_t n, double batch_mean, double mean_variance) {
    ReplicateTally b;
    b.count = n;
    b.mean = batch_mean;
    b.squares = n > 1 ? mean_variance * static_cast<double>(n) * static_cast<double>(n - 1) : 0;
    merge(b);
  }

  void merge(const ReplicateTally& o) {
    if (o.count == 0) return;
    if (count == 0) {
      *this = o;
      return;
    }
    const double n = static_cast<double>(count + o.count);
    const double d = o.mean - mean;
    mean += d * static_cast<double>(o.count) / n;
    squares += o.squares + d * d * static_cast<double>(count) * static_cast<double>(o.count) / n;
    count += o.count;
  }

  // Estimated variance of one sample (0 with fewer than two).
  double sample_variance() const {
    return count > 1 ? squares / static_cast<double>(count - 1) : 0;
  }
};

}  // namespace ormid::honest

#endif
