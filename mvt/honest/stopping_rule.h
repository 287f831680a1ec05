// The error estimate and stopping rule of the honest drivers.
//
// A sampled estimate is accepted (status 0) only on the evidence of at
// least two passes at one replicate size, the later pass drawn after the
// earlier one looked good enough:
//   - value: the mean of every replicate of that size, each weighted by its
//     points (equal sizes, equal weights), never by how precise a pass
//     happened to look;
//   - error: Student t quantiles for the number of replicates, not a fixed
//     multiple of the standard error: the larger of
//       t(1 - kPooledMiss/2, n - 1) s / sqrt(n)      over all n replicates,
//       t(1 - kLastPassMiss/2, nL - 1) sL / sqrt(n)  with the spread sL of
//                                                    the latest pass alone,
//     the second because the earlier passes were chosen for looking
//     precise, while the latest one was not;
//   - and the latest pass must agree with the earlier ones within
//     t(1 - kAgreementMiss/2) standard errors of their difference;
//   - with rules of several sizes, no size's variance is taken below what
//     the sizes before it allow (SpreadTrend).
// Without that evidence (budget spent) the status is 1 and the error is the
// pooled error of the latest size, widened to the change from the size
// before it when that is larger: a spread that the replicates of one size
// do not show still shows as a change between sizes.
#ifndef ORMID_MVT_HONEST_STOPPING_RULE_H
#define ORMID_MVT_HONEST_STOPPING_RULE_H

#include <math.h>
#include <stdint.h>

#include "mvt/honest/replicate_tally.h"

namespace ormid::honest {

constexpr double kPooledMiss = 0.001;
constexpr double kLastPassMiss = 0.02;
constexpr double kAgreementMiss = 0.001;

// A lattice pass at a new size is confirmed by a second pass of the same
// size only when the error the two would give, if the second spread like
// the first, reaches the tolerance within this factor; otherwise the next
// size is tried at once.
constexpr double kConfirmReach = 1.25;

// Two-sided quantile t(1 - miss/2) with `dof` degrees of freedom (dof >= 1;
// above 1000 the quantile of 1000 is used, within 0.3 % of the normal one
// and never below it).
double t_quantile_two_sided(double miss, int64_t dof);

// Estimated variance of the mean of a tally: its sample variance over its
// count, or `floor_variance` when the samples show no spread at all (the
// caller's statement of what equal samples still leave open).
double mean_variance(const ReplicateTally& t, double floor_variance);

// t(1 - miss/2, count - 1) times the standard error sqrt(v) (v the variance
// of the mean) of a tally of `count` replicates.
double quantile_error(double miss, int64_t count, double v);

// Whether the latest pass agrees with the rest of its size: |difference of
// means| within the agreement quantile of the standard error of the
// difference (Welch degrees of freedom bounded by the smaller pass).
bool passes_agree(const ReplicateTally& last, double last_variance, const ReplicateTally& rest,
                  double rest_variance);

// How the spread of replicates falls with the rule size. A rule's
// replicates are often skewed: most random shifts give nearly the same
// value, slightly short of the integral, and a few a larger one. A pass
// that happens to draw none of the few shows a spread far below the real
// one, and its mean falls short by more than that spread suggests. The
// sizes before the current one show the spread too: the variance of one
// replicate falls at most like size^-kFastestVarianceDecay (on the
// integrands here the spread falls like size^-1 or so), so each
// earlier size, scaled down at that rate, bounds the later ones' from
// below. Of the last three sizes the median bound counts (of two the
// smaller): one size can be an unlucky pass, and one a weaker rule than
// its neighbours, since rule quality varies from size to size.
constexpr double kFastestVarianceDecay = 2.5;

struct SpreadTrend {
  // The variance of one replicate times size^decay, of the last three
  // finished sizes (the latest first); `sizes` counts those held.
  double unit[3] = {0, 0, 0};
  int sizes = 0;

  // A finished size: its replicates and the evaluations of one of them.
  void add(const ReplicateTally& t, double size) {
    unit[2] = unit[1];
    unit[1] = unit[0];
    unit[0] = t.sample_variance() * pow(size, kFastestVarianceDecay);
    if (sizes < 3) ++sizes;
  }

  // The least variance of the mean of `count` replicates of `size`
  // evaluations that the earlier sizes allow.
  double floor(double size, int64_t count) const {
    if (sizes == 0 || count < 1) return 0;
    double u = unit[0];
    if (sizes == 2) u = fmin(unit[0], unit[1]);
    if (sizes == 3) u = fmax(fmin(unit[0], unit[1]), fmin(fmax(unit[0], unit[1]), unit[2]));
    if (!(u > 0)) return 0;
    return u / pow(size, kFastestVarianceDecay) / static_cast<double>(count);
  }
};

inline double tolerance_of(double epsabs, double epsrel, double value) {
  const double relative = epsrel * (value < 0 ? -value : value);
  return epsabs > relative ? epsabs : relative;
}

}  // namespace ormid::honest

#endif
