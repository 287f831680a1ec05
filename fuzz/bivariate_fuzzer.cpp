// Bivariate normal and t probabilities: the orthant kernels, the rectangle
// and complement fronts, and the batch function dllmvbvt with host arrays
// of exactly nrow elements.
#include <math.h>

#include <initializer_list>

#include "fuzz/fuzz_input.h"
#include "ormid/distributions.h"
#include "ormid/batch.h"
#include "tests/dist/property_tolerance.h"

using ormid_fuzz::HostArray;
using ormid_fuzz::Input;
using ormid_fuzz::is_nan;
using ormid_fuzz::require;
using property_tolerance::bivariate_slack;

namespace {

bool all_numbers(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (is_nan(v[i])) return false;
  return true;
}

// The kernel mvbvtl_ where the inputs are numbers and |r| <= 1: a
// probability within the rounding of its series (property_tolerance.h),
// within the Frechet bounds of its margins, unchanged by swapping h and k.
void check_kernel(int nu, double h, double k, double r) {
  const double p = mvbvtl_(&nu, &h, &k, &r);
  require(!is_nan(p), "mvbvtl_ not a number", p, r, nu, h + 1e3 * k);
  const double slack = bivariate_slack(nu, h, k, r);
  const double fh = mvstdt_(&nu, &h), fk = mvstdt_(&nu, &k);
  require(p >= -slack && p <= 1 + slack, "mvbvtl_ outside [0, 1]", p, r, nu, h + 1e3 * k);
  require(p <= fmin(fh, fk) + slack && p >= fh + fk - 1 - slack,
          "mvbvtl_ outside the Frechet bounds", p, r, nu, h + 1e3 * k);
  const double swapped = mvbvtl_(&nu, &k, &h, &r);
  require(fabs(swapped - p) <= 2 * slack, "mvbvtl_ changed by swapping", p, swapped, nu, r);
}

// Rounding slack of a rectangle: the sum of its corners' slacks.
double rectangle_slack(int nu, const double* lower, const double* upper, double r) {
  double s = 0;
  for (double h : {lower[0], upper[0]})
    for (double k : {lower[1], upper[1]}) s += bivariate_slack(nu, h, k, r);
  return s;
}

// P(variable in its interval), 0 for an empty interval.
double inside(int nu, int code, double l, double u) {
  if (code == 0) return mvstdt_(&nu, &u);
  double m = -l;
  if (code == 1) return mvstdt_(&nu, &m);
  if (l > u) return 0;
  return mvstdt_(&nu, &u) - mvstdt_(&nu, &l);
}

// mvbvt_ (or mvbvtc_) where the inputs are numbers, the codes are in 0..2
// and |r| <= 1: not-a-number above 100000 degrees of freedom, otherwise a
// probability in [0, 1] within the Frechet bounds of its margins,
// unchanged by swapping the variables, not decreasing when an upper limit
// grows, the univariate probability when a limit is infinite, and its
// complement the inclusion-exclusion of the same probabilities.
void check_rectangle(int nu, double* lower, double* upper, int* codes, double r) {
  double p = mvbvt_(&nu, lower, upper, codes, &r);
  const double c = mvbvtc_(&nu, lower, upper, codes, &r);
  if (nu > 100000) {
    require(is_nan(p) && is_nan(c), "mvbvt_ answered above 100000 degrees of freedom", p, c, nu);
    return;
  }
  require(p >= 0 && p <= 1, "mvbvt_ outside [0, 1]", p, r, nu);
  require(c >= 0 && c <= 1, "mvbvtc_ outside [0, 1]", c, r, nu);
  const double slack = rectangle_slack(nu, lower, upper, r);
  const double p1 = inside(nu, codes[0], lower[0], upper[0]);
  const double p2 = inside(nu, codes[1], lower[1], upper[1]);
  require(p <= fmin(p1, p2) + slack && p >= p1 + p2 - 1 - slack,
          "mvbvt_ outside the Frechet bounds", p, p1, p2, r);
  require(fabs(c - (1 - p1 - p2 + p)) <= 2 * slack + 1e-15,
          "mvbvtc_ is not the inclusion-exclusion", c, p, p1 + 1e3 * p2, r);
  double sl[2] = {lower[1], lower[0]}, su[2] = {upper[1], upper[0]};
  int sc[2] = {codes[1], codes[0]};
  const double swapped = mvbvt_(&nu, sl, su, sc, &r);
  require(fabs(swapped - p) <= slack, "mvbvt_ changed by swapping", p, swapped, nu, r);
  if (codes[0] != 1) {
    const double u0 = upper[0];
    upper[0] = u0 == -INFINITY ? 0 : u0 + fabs(u0) + 1;
    const double wider = mvbvt_(&nu, lower, upper, codes, &r);
    const double wider_slack = rectangle_slack(nu, lower, upper, r);
    upper[0] = INFINITY;
    const double unbounded = mvbvt_(&nu, lower, upper, codes, &r);
    const int code0 = codes[0];
    codes[0] = -1;
    const double margin = mvbvt_(&nu, lower, upper, codes, &r);
    codes[0] = code0;
    upper[0] = u0;
    require(wider >= p - slack - wider_slack, "mvbvt_ decreased when an upper limit grew", p,
            wider, nu, r);
    if (codes[0] == 0)
      require(fabs(unbounded - margin) <= wider_slack + 1e-15,
              "mvbvt_ with an infinite limit is not the univariate probability", unbounded,
              margin, nu, r);
  }
}

void batch(Input& in) {
  double nrow = in.value();
  double nu = in.value();
  int rows = ormid_fuzz::as_int(nrow);
  if (rows > 8) {
    // Large counts are kept only when the arrays can be left empty.
    rows = 0;
    nrow = -nrow;
    if (is_nan(nrow) || nrow > 0) nrow = 0;
  }
  if (rows < 0) rows = 0;
  if (ormid_fuzz::as_int(nu) > 100000) nu = 100000;
  HostArray l1(rows), u1(rows), l2(rows), u2(rows), i1(rows), i2(rows), corr(rows), value(rows);
  l1.fill(in);
  u1.fill(in);
  l2.fill(in);
  u2.fill(in);
  i1.fill(in);
  i2.fill(in);
  corr.fill(in);
  value.fill_with(-7.0);
  const int rc = dllmvbvt(&nrow, &nu, l1.get(), u1.get(), l2.get(), u2.get(), i1.get(), i2.get(),
                          corr.get(), value.get());
  require(rc == 0, "dllmvbvt returned nonzero", rc, rows);
  for (int i = 0; i < rows; ++i) require(value[i] != -7.0, "dllmvbvt left a row unwritten", i, rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  while (!in.empty()) {
    const uint8_t which = in.byte() % 6;
    if (which == 5) {
      batch(in);
      continue;
    }
    int nu = ormid_fuzz::folded_degrees_of_freedom(in.value());
    double lower[2] = {in.value(), in.value()};
    double upper[2] = {in.value(), in.value()};
    int codes[2] = {ormid_fuzz::as_int(in.value()), ormid_fuzz::as_int(in.value())};
    double r = in.value();
    const bool numbers = all_numbers(lower, 2) && all_numbers(upper, 2) && !is_nan(r);
    // An interval with its lower limit above the upper one is empty and
    // has a defined answer too.
    const bool in_range = numbers && r >= -1 && r <= 1 && codes[0] >= 0 && codes[0] <= 2 &&
                          codes[1] >= 0 && codes[1] <= 2;
    switch (which) {
      case 0:
        if (nu < 1) nu = 1;  // the kernel serves integer nu >= 1 only
        if (numbers && r >= -1 && r <= 1) check_kernel(nu, lower[0], lower[1], r);
        else mvbvtl_(&nu, &lower[0], &lower[1], &r);
        break;
      case 1: {
        const double p = mvbvu_(&lower[0], &lower[1], &r);
        // The kernel takes finite limits; the fronts handle infinite ones
        // through the codes.
        if (numbers && isfinite(lower[0]) && isfinite(lower[1]) && r >= -1 && r <= 1)
          require(!is_nan(p) && p >= -1e-12 && p <= 1 + 1e-12, "mvbvu_ outside [0, 1]", p, r,
                  lower[0], lower[1]);
        break;
      }
      case 2: {
        const double p = mvbvn_(lower, upper, codes, &r);
        if (in_range) require(p >= 0 && p <= 1, "mvbvn_ outside [0, 1]", p, r, lower[0], upper[0]);
        break;
      }
      case 3:
      case 4:
        if (in_range) {
          check_rectangle(nu, lower, upper, codes, r);
        } else {
          mvbvt_(&nu, lower, upper, codes, &r);
          mvbvtc_(&nu, lower, upper, codes, &r);
        }
        break;
    }
  }
  return 0;
}
