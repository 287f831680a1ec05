// A batch of sampled integrand values that are all equal has no spread, so
// the batch's variance estimate is 0 and the error estimate built on it
// claims an exact answer, although it says only that the integrand rarely
// takes another value. For an integrand with values in [0, range], mean mu
// and N independent samples all equal to v, every sample that differs from
// v differs by at most w = max(v, range - v), so |mu - v| <= w P(X != v), and
// N equal samples in a row leave |mu - v| <= w log(1 / 0.0027) / N at the
// confidence of three standard errors. The batch takes the variance that
// makes its error estimate that bound, and the batches are combined and
// grown as usual.
#ifndef ORMID_MVT_CLASSIC_ALL_ZERO_BATCH_H
#define ORMID_MVT_CLASSIC_ALL_ZERO_BATCH_H

namespace ormid::classic {

// log(1 / 0.0027): 0.27% is what lies beyond three standard errors.
constexpr double kEqualSamplesConfidence = 5.914;

// The variance of the mean that a batch of `samples` independent values,
// all equal to `mean`, of an integrand with values in [0, range] stands for
// (a batch without samples knows only the range).
inline double equal_samples_variance(double mean, double range, long long samples) {
  const double spread = mean > range - mean ? mean : range - mean;
  const double bound =
      samples > 0 ? spread * kEqualSamplesConfidence / static_cast<double>(samples) : spread;
  return (bound / 3) * (bound / 3);
}

}  // namespace ormid::classic

#endif
