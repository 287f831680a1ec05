// The classic methods' problem reduction and integrand: fncmvt_0_ (setup,
// then integrand values at fuzzed points) and mvtsrt_ called directly.
#include "fuzz/fuzz_input.h"
#include "ormid/classic.h"

using namespace ormid_fuzz;

namespace {

void setup_and_evaluate(Input& in) {
  int n = as_int(in.value());
  int nu = as_int(in.value());
  // A setup beyond 20 variables must change nothing and read nothing.
  const size_t width = n >= 1 && n <= 20 ? static_cast<size_t>(n) : 0;
  HostArray lower(width), upper(width), corr(width > 1 ? width * (width - 1) / 2 : 0);
  IntArray infi(width);
  lower.fill(in);
  upper.fill(in);
  for (size_t i = 0; i < width; ++i) infi[i] = as_int(in.value());
  corr.fill(in);
  int selector = 1;
  int infis = -1;
  double d = -7.0, e = -7.0;
  const double rc = fncmvt_0_(&selector, &n, nullptr, &nu, corr.get(), lower.get(), upper.get(),
                              infi.get(), &infis, &d, &e);
  require(rc == 0 || rc == 2 || rc == 3, "fncmvt_0_ setup result", rc);
  if (rc == 0 && n >= 1) require(infis >= 0 && infis <= n, "infis out of range", infis, n);
  // Integrand values at a few points, for dimensions around the state's.
  const int evaluations = in.small(0, 4);
  for (int k = 0; k < evaluations; ++k) {
    int dim = in.small(-2, 22);
    if (in.byte() == 255) dim = as_int(in.value());
    const size_t points = dim > 0 && dim <= 22 ? static_cast<size_t>(dim) : 0;
    HostArray x(points);
    x.fill(in);
    int integrand = 0;
    fncmvt_0_(&integrand, &dim, x.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr);
  }
}

void reduction(Input& in) {
  int n = in.small(-2, 40);
  int nu = as_int(in.value());
  if (nu > 100000) nu = 100000 + nu % 1000;  // one pass of about nu steps
  const size_t width = n > 0 ? static_cast<size_t>(n) : 0;
  HostArray lower(width), upper(width), corr(width > 1 ? width * (width - 1) / 2 : 0);
  HostArray y(width), a(width), b(width), cov(width * (width + 1) / 2);
  IntArray infi(width), info(width);
  lower.fill(in);
  upper.fill(in);
  for (size_t i = 0; i < width; ++i) infi[i] = as_int(in.value());
  corr.fill(in);
  int infis = -1;
  double d = 0, e = 0;
  mvtsrt_(&n, &nu, lower.get(), upper.get(), corr.get(), infi.get(), y.get(), &infis, a.get(),
          b.get(), info.get(), cov.get(), &d, &e);
  if (n >= 1) require(infis >= 0 && infis <= n, "mvtsrt_ infis out of range", infis, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  if (in.byte() & 1)
    setup_and_evaluate(in);
  else
    reduction(in);
  return 0;
}
