// The honest driver: passes of independent replicates from a sampler,
// accepted only as stopping_rule.h says.
//
// A sampler offers replicate sizes ("stages") and, for each, independent
// unbiased replicate estimates of the integral:
//   int stages() const                 number of sizes (1 for single samples)
//   int64_t cost(int stage) const      evaluations per replicate
//   int64_t first_pass(int stage) const  replicates of a first pass
//   int64_t confirming_pass(int stage) const  replicates of the pass that
//                                      confirms a first pass (sizes > 1)
//   int trusted_stage() const          first size whose replicates' spread
//                                      measures the error
//   void run(int stage, int64_t replicates, ReplicateTally& pass)
//                                      draws a pass and folds it in
//   double range() const               the integral lies in [0, range]
//   double floor_variance(double mean, int64_t count) const
//                                      variance of the mean that `count`
//                                      replicates all equal to `mean` stand
//                                      for (0 when equality proves it)
//   CancelFlag* cancel                 asked inside the passes (may be null);
//                                      a raised flag ends the run with
//                                      status 1 and no estimate
// With several sizes (lattice rules) each size gets a first pass; a size
// whose first pass looks good gets a confirming pass, otherwise the next
// size follows; at the largest size passes keep pooling and grow by half.
// With one size (independent samples) every pass pools, the next sized from
// the ratio of the error to the tolerance.
#ifndef ORMID_MVT_HONEST_HONEST_DRIVER_H
#define ORMID_MVT_HONEST_HONEST_DRIVER_H

#include <math.h>
#include <stdint.h>

#include "common/cancel_flag.h"
#include "mvt/honest/replicate_tally.h"
#include "mvt/honest/stopping_rule.h"

namespace ormid::honest {

struct HonestAnswer {
  double value = 0;
  double error = 0;
  int status = 1;
  int64_t evaluations = 0;
};

// The value is not resolved to a tenth of itself at status 0 when the
// error exceeds this part of it, and not to a quarter at status 1.
constexpr double kResolved = 0.1;
constexpr double kUnresolved = 0.25;
// Below the trusted sizes the passes end only at this part of the
// tolerance.
constexpr double kEarlyMargin = 0.5;

// A status-1 answer whose error is beyond a quarter of its value: as at
// status 0 the replicates' spread is no guide, and without a tolerance met
// the error is what the integrand's range allows (range: the integral
// lies in [0, range]).
template <class Sampler>
HonestAnswer unresolved(const Sampler& f, HonestAnswer a) {
  if (a.error > kUnresolved * fabs(a.value)) {
    const double rest = f.range() - a.value;
    if (rest > a.error) a.error = rest;
    if (a.value > a.error) a.error = a.value;
  }
  return a;
}

// The quantile error of wc * (mean of nc replicates, variance of mean vc)
// + wp * (the same of np replicates, vp), with Welch-Satterthwaite degrees
// of freedom (np = 0: the first alone).
inline double joint_error(double miss, double wc, double vc, int64_t nc, double wp, double vp,
                          int64_t np) {
  const double a = wc * wc * vc;
  const double b = np > 0 ? wp * wp * vp : 0;
  const double var = a + b;
  if (!(var > 0)) return 0;
  double denominator = a * a / static_cast<double>(nc > 1 ? nc - 1 : 1);
  if (np > 0) denominator += b * b / static_cast<double>(np > 1 ? np - 1 : 1);
  const double dof = denominator > 0 ? var * var / denominator : 1e9;
  int64_t d = static_cast<int64_t>(dof);
  if (d < 1) d = 1;
  return t_quantile_two_sided(miss, d) * sqrt(var);
}

template <class Sampler>
HonestAnswer integrate_honestly(Sampler& f, int64_t maxevl, double epsabs, double epsrel) {
  HonestAnswer out;
  const bool single_size = f.stages() == 1;
  int stage = 0;
  int passes = 0;             // passes at the current size
  ReplicateTally current;     // every replicate of the current size
  ReplicateTally previous;    // those of the size before
  SpreadTrend trend;          // of the sizes before the current one
  double previous_floor = 0;  // the floor the trend set for the size before
  int64_t replicates = f.first_pass(0);
  for (;;) {
    ReplicateTally pass;
    f.run(stage, replicates, pass);
    out.evaluations += replicates * f.cost(stage);
    if (cancelled(f.cancel)) {
      // Stopped inside the pass: what it left is no estimate.
      out.status = 1;
      return out;
    }
    const ReplicateTally rest = current;
    current.merge(pass);
    ++passes;

    // Each size's variance is at least what the sizes before it allow.
    const double cost = static_cast<double>(f.cost(stage));
    const double v = fmax(mean_variance(current, f.floor_variance(current.mean, current.count)),
                          trend.floor(cost, current.count));
    const double vp =
        previous.count > 0
            ? fmax(mean_variance(previous, f.floor_variance(previous.mean, previous.count)),
                   previous_floor)
            : 0;
    // The size before, when there is one, joins with the weight of its
    // points: fixed in advance, whatever either size's spread looked like.
    double wc = 1;
    double wp = 0;
    if (previous.count > 0) {
      const double pc = static_cast<double>(current.count) * static_cast<double>(f.cost(stage));
      const double pp = static_cast<double>(previous.count) * static_cast<double>(f.cost(stage - 1));
      wc = pc / (pc + pp);
      wp = pp / (pc + pp);
    }
    const double value = wc * current.mean + wp * previous.mean;
    double error = joint_error(kPooledMiss, wc, v, current.count, wp, vp, previous.count);
    const double tolerance = tolerance_of(epsabs, epsrel, value);
    out.value = value;
    out.error = error;
    if (previous.count > 0 && fabs(current.mean - previous.mean) > out.error)
      out.error = fabs(current.mean - previous.mean);
    if (!(value == value) || !(error == error)) {
      out.status = 1;
      return out;
    }
    if (passes >= 2) {
      // The latest pass's own spread, scaled to the pooled count.
      const double vl = mean_variance(pass, f.floor_variance(pass.mean, pass.count));
      const double vr = mean_variance(rest, f.floor_variance(rest.mean, rest.count));
      const double last = joint_error(
          kLastPassMiss, wc, vl * static_cast<double>(pass.count) / static_cast<double>(current.count),
          pass.count, wp, vp, previous.count);
      if (last > error) error = last;
      const bool agree = passes_agree(pass, vl, rest, vr) &&
                         (previous.count == 0 || passes_agree(current, v, previous, vp));
      if (stage >= f.trusted_stage() && error <= tolerance && agree) {
        // Replicates that have not resolved the value to a tenth of itself
        // are no guide to its error: an integrand whose mass sits in a
        // region few points reach (a tail in many variables) spreads its
        // replicates like a heavy tail, most of them short of the mean.
        // What is known then is the tolerance the passes met.
        if (error > kResolved * fabs(value) && tolerance > error) error = tolerance;
        out.error = error;
        out.status = 0;
        return out;
      }
      // The smallest rules: replicates of a few dozen points spread far
      // from normally (a randomly shifted small lattice misses or hits
      // whole features of the integrand), so their spread is no measure
      // of the error. They end the passes only well inside the tolerance,
      // and then promise the tolerance.
      if (stage < f.trusted_stage() && error <= kEarlyMargin * tolerance && agree) {
        out.error = tolerance;
        out.status = 0;
        return out;
      }
    }

    // The next pass.
    int next_stage = stage;
    int64_t next = 0;
    if (single_size) {
      const double ratio = tolerance > 0 ? error / tolerance : 1e300;
      const double wanted = static_cast<double>(current.count) * (ratio * ratio * 1.1 - 1);
      next = current.count / 4;
      if (wanted > static_cast<double>(next)) next = wanted < 4e18 ? static_cast<int64_t>(wanted) : INT64_MAX / 4;
      if (next < 10) next = 10;
    } else if (passes == 1 && stage + 1 < f.stages()) {
      const int64_t confirm = f.confirming_pass(stage);
      const int64_t pooled = current.count + confirm;
      double wc2 = 1;
      double wp2 = 0;
      if (previous.count > 0) {
        const double pc = static_cast<double>(pooled) * static_cast<double>(f.cost(stage));
        const double pp = static_cast<double>(previous.count) * static_cast<double>(f.cost(stage - 1));
        wc2 = pc / (pc + pp);
        wp2 = pp / (pc + pp);
      }
      const double reach = joint_error(
          kPooledMiss, wc2, v * static_cast<double>(current.count) / static_cast<double>(pooled),
          pooled, wp2, vp, previous.count);
      if (reach <= kConfirmReach * tolerance) {
        next = confirm;
      } else {
        next_stage = stage + 1;
        next = f.first_pass(next_stage);
      }
    } else if (stage + 1 < f.stages()) {
      next_stage = stage + 1;
      next = f.first_pass(next_stage);
    } else {
      next = current.count / 2;
      if (next < f.first_pass(stage)) next = f.first_pass(stage);
    }
    const int64_t left = maxevl - out.evaluations;
    const int64_t affordable = left > 0 ? left / f.cost(next_stage) : 0;
    if (next > affordable) {
      if (!single_size || affordable < 10) return unresolved(f, out);  // status 1
      next = affordable;
    }
    if (next_stage != stage) {
      previous_floor = trend.floor(cost, current.count);
      trend.add(current, cost);
      previous = current;
      current = ReplicateTally();
      passes = 0;
      stage = next_stage;
    }
    replicates = next;
  }
}

}  // namespace ormid::honest

#endif
