// Bivariate normal and t probabilities: the orthant kernels, the rectangle
// and complement fronts, and the batch function dllmvbvt with host arrays
// of exactly nrow elements.
#include <math.h>

#include "fuzz/fuzz_input.h"
#include "ormid/distributions.h"
#include "ormid/batch.h"

using ormid_fuzz::HostArray;
using ormid_fuzz::Input;
using ormid_fuzz::is_nan;
using ormid_fuzz::require;

namespace {

bool all_numbers(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (is_nan(v[i])) return false;
  return true;
}

// A probability where the inputs are numbers, the codes are in 0..2, every
// finite interval is ordered and the correlation is in [-1, 1]; other inputs
// only need to return. With limits beyond 1e6 in magnitude the t series
// cancel their constant terms only to within rounding (about -7e-10 at
// 2e9), so there only a number is required.
void check(double p, bool meaningful, const char* what, double r, int nu, double h, double k) {
  if (!meaningful) return;
  require(!is_nan(p), what, p, r, nu, h + 1e3 * k);
  // The series' rounding grows with their nu/2 terms (1 + 1.6e-11 at 5001)
  // and as |r| nears 1 (1 + 6.6e-10 at nu 100, r = 1 - 1e-16).
  double slack = 1e-12 + (nu > 0 ? 1e-14 * nu : 0);
  if (1 - fabs(r) < 1e-6) slack += 1e-8;
  if (nu < 1 || (fabs(h) < 1e6 && fabs(k) < 1e6))
    require(p >= -slack && p <= 1 + slack, what, p, r, nu, h + 1e3 * k);
}

// The largest magnitude among the limits variable i's code makes finite.
double largest(const double* lower, const double* upper, const int* codes, int i) {
  double m = 0;
  if (codes[i] != 0 && fabs(lower[i]) > m) m = fabs(lower[i]);
  if (codes[i] != 1 && fabs(upper[i]) > m) m = fabs(upper[i]);
  return m;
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
    const bool in_range = numbers && r >= -1 && r <= 1 && codes[0] >= 0 && codes[0] <= 2 &&
                          codes[1] >= 0 && codes[1] <= 2 &&
                          (codes[0] != 2 || lower[0] <= upper[0]) &&
                          (codes[1] != 2 || lower[1] <= upper[1]);
    switch (which) {
      case 0: {
        if (nu < 1) nu = 1;  // the kernel serves integer nu >= 1 only
        const double p = mvbvtl_(&nu, &lower[0], &lower[1], &r);
        // Limits beyond about 1e6 leave the finite series to cancel its
        // constant term to within rounding (results near -1e-10 at 2e9).
        check(p, numbers && fabs(lower[0]) < 1e6 && fabs(lower[1]) < 1e6 && r >= -1 && r <= 1,
              "mvbvtl_ outside [0, 1]", r, nu, lower[0], lower[1]);
        break;
      }
      case 1: {
        const double p = mvbvu_(&lower[0], &lower[1], &r);
        // The kernel takes finite limits; the fronts handle infinite ones
        // through the codes.
        check(p, numbers && isfinite(lower[0]) && isfinite(lower[1]) && r >= -1 && r <= 1,
              "mvbvu_ outside [0, 1]", r, 0, lower[0], lower[1]);
        break;
      }
      case 2:
        check(mvbvn_(lower, upper, codes, &r), in_range, "mvbvn_ outside [0, 1]", r, 0, lower[0], upper[0]);
        break;
      case 3:
        check(mvbvt_(&nu, lower, upper, codes, &r), in_range, "mvbvt_ outside [0, 1]", r, nu,
              largest(lower, upper, codes, 0), largest(lower, upper, codes, 1));
        break;
      case 4:
        check(mvbvtc_(&nu, lower, upper, codes, &r), in_range, "mvbvtc_ outside [0, 1]", r, nu,
              largest(lower, upper, codes, 0), largest(lower, upper, codes, 1));
        break;
    }
  }
  return 0;
}
