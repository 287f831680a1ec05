// The cost of a gradient of log P relative to one probability, measured in
// one run: for n = 5, 10, 20, normal and t with 5 degrees of freedom, on
// rectangles of an equicorrelated (0.5) vector, the time of
//   P     one probability with the default options (abseps 1e-4),
//   P*    one probability to the gradient's relative tolerance (2.5e-4),
//   limits the gradient without d_cov (limits and mean),
//   full   the whole gradient,
// each the median of a few repetitions on fresh contexts, printed with
// the ratios limits/P, full/P and full/P*.
// Usage: gradient_cost [method] (0 lattice, 5 tilted, 6 auto; default 0).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "ormid/ormid.h"

namespace {

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

struct Problem {
  std::vector<double> lower, upper, corr;
  ormid_problem p;
  Problem(int n, double df, int method) {
    for (int i = 0; i < n; ++i) {
      lower.push_back(-1.5 - 0.1 * (i % 3));
      upper.push_back(0.8 + 0.1 * (i % 5));
    }
    corr.assign(n * (n - 1) / 2, 0.5);
    ormid_problem_init(&p);
    p.dimension = n;
    p.method = method;
    p.lower = lower.data();
    p.upper = upper.data();
    p.correlation = corr.data();
    p.df = df;
  }
};

enum Kind { kProbability, kProbabilityRelative, kLimits, kFull };

double time_once(const Problem& q, Kind kind, int n, uint64_t seed) {
  ormid_context* c = ormid_context_create(seed, nullptr);
  ormid_options o;
  ormid_options_init(&o);
  std::vector<double> du(n), dl(n), dm(n), dc(n * n);
  const double start = now();
  if (kind == kProbability || kind == kProbabilityRelative) {
    if (kind == kProbabilityRelative) {
      o.abseps = 0;
      o.releps = 2.5e-4;
    }
    ormid_result r;
    ormid_result_init(&r);
    ormid_probability(c, &q.p, &o, &r);
  } else {
    ormid_log_result r;
    ormid_log_result_init(&r);
    ormid_log_probability_gradient(c, &q.p, &o, &r, dl.data(), du.data(), dm.data(),
                                   kind == kFull ? dc.data() : nullptr);
  }
  const double t = now() - start;
  ormid_context_free(c);
  return t;
}

double median_time(const Problem& q, Kind kind, int n, int repeats) {
  std::vector<double> t;
  for (int k = 0; k < repeats; ++k) t.push_back(time_once(q, kind, n, 11 + k));
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int method = argc > 1 ? atoi(argv[1]) : ORMID_LATTICE;
  printf("method %d; times in seconds, medians of repetitions\n", method);
  printf("%4s %4s %10s %10s %10s %10s %9s %9s %9s\n", "n", "df", "P", "P*", "limits", "full",
         "lim/P", "full/P", "full/P*");
  for (double df : {0.0, 5.0}) {
    for (int n : {5, 10, 20}) {
      const Problem q(n, df, method);
      const int repeats = n == 20 ? 1 : 3;
      const double p = median_time(q, kProbability, n, 5);
      const double pr = median_time(q, kProbabilityRelative, n, 5);
      const double lim = median_time(q, kLimits, n, repeats);
      const double full = median_time(q, kFull, n, repeats);
      printf("%4d %4g %10.4g %10.4g %10.4g %10.4g %9.0f %9.0f %9.0f\n", n, df, p, pr, lim, full,
             lim / p, full / p, full / pr);
      fflush(stdout);
    }
  }
  return 0;
}
