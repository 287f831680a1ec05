// A grid of bivariate t orthants around the range where the series'
// squared ratios overflow (|h|, |k| from 1e153 to infinity, with moderate
// partners), each with its probability from independent reasoning: a t
// variable beyond 1e100 in magnitude is below (or above) it with
// probability 1 to within 1e-200, so the orthant is an indicator or a
// univariate t probability; r = 1 and r = -1 reduce to one variable.
#ifndef ORMID_TESTS_DIST_OVERFLOW_GRID_H
#define ORMID_TESTS_DIST_OVERFLOW_GRID_H

#include <cmath>
#include <vector>

namespace overflow_grid {

// visit(nu, h, k, r, expected); student(nu, x) is the t distribution
// function used for the moderate limits.
template <class Student, class Visit>
void for_each_point(Student student, Visit visit) {
  const double magnitudes[] = {1e153,  3e153,   3.4e153, 5e153, 9e153, 9.5e153, 1e154,
                               1.2e154, 1.3e154, 1.34e154, 1.4e154, 1e155, 1e300, INFINITY};
  std::vector<double> limits;
  for (const double m : magnitudes) {
    limits.push_back(m);
    limits.push_back(-m);
  }
  for (const double moderate : {0.0, 0.5, -1.0, 3.0}) limits.push_back(moderate);
  const double correlations[] = {0, 0.5, -0.5, 0.9, -0.9, 0.999, -0.999, 1, -1};
  const int degrees[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 30};
  const auto far = [](double x) { return std::fabs(x) >= 1e100; };
  const auto cdf = [&](int nu, double x) {
    return far(x) ? (x > 0 ? 1.0 : 0.0) : student(nu, x);
  };
  for (const int nu : degrees)
    for (const double h : limits)
      for (const double k : limits)
        for (const double r : correlations) {
          if (!far(h) && !far(k)) continue;
          double expected;
          if (r == 1) {
            expected = cdf(nu, std::fmin(h, k));
          } else if (r == -1) {  // T2 = -T1: -k <= T1 <= h
            expected = -k > h ? 0.0 : cdf(nu, h) - cdf(nu, -k);
          } else if (far(h) && far(k)) {
            expected = h > 0 && k > 0 ? 1.0 : 0.0;
          } else if (far(h)) {
            expected = h > 0 ? cdf(nu, k) : 0.0;
          } else {
            expected = k > 0 ? cdf(nu, h) : 0.0;
          }
          visit(nu, h, k, r, expected);
        }
}

// Whether one of the orthant's two squared ratios d^2 / (d^2 + (1 - r^2)
// (nu + e^2)) has a denominator that overflows while d^2 and e do not:
// the inputs the ratio's scaled form is for.
inline bool ratio_overflows(int nu, double h, double k, double r) {
  const double ors = 1 - r * r;
  const double hrk = h - r * k;
  const double krh = k - r * h;
  if (!(std::fabs(hrk) + ors > 0)) return false;
  const auto overflows = [&](double d, double e) {
    const double dd = d * d;
    return std::isinf(dd + ors * (nu + e * e)) && !std::isinf(dd) && !std::isinf(e);
  };
  return overflows(hrk, k) || overflows(krh, h);
}

}  // namespace overflow_grid

#endif
