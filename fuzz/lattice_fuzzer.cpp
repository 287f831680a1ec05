// The randomized lattice integrator: the batch function dllqrsvnmvt and the
// routine mvtdst_ called directly, for dimensions up to and beyond 100,
// degrees of freedom of every sign, and any limits, codes and correlations.
#include "fuzz/batch_problem.h"
#include "ormid/batch.h"
#include "ormid/lattice.h"

using namespace ormid_fuzz;

namespace {

void batch(Input& in) {
  BatchLimits limits;
  limits.max_dof = 100000;  // the t closed forms run about nu/2 terms
  BatchProblem p(in, limits);
  show_if_asked(p);
  const int rc = dllqrsvnmvt(&p.nrow, &p.n, &p.nu, p.lower.get(), p.upper.get(), p.infi.get(),
                             p.corr.get(), p.dl.get(), &p.maxevl, &p.epsabs, &p.epsrel,
                             p.errest.get(), p.value.get(), p.status.get());
  require(rc == 0, "dllqrsvnmvt returned nonzero", rc);
  check_rows(p, 3, true);
}

// mvtdst_ with integer arguments: a dimension above 100 must be refused
// before any array is read, so those calls get arrays of a single element.
void routine(Input& in) {
  int n = as_int(in.value());
  int nu = as_int(in.value());
  if (nu > 100000) nu = 100000 + nu % 1000;
  int maxevl = as_int(in.value());
  if (maxevl > 4000) maxevl = 4000;
  double epsabs = in.value();
  double epsrel = in.value();
  const size_t width = n >= 1 && n <= 100 ? static_cast<size_t>(n) : 1;
  HostArray lower(width), upper(width), corr(width * (width - 1) / 2), dl(width);
  IntArray infi(width);
  lower.fill(in);
  upper.fill(in);
  for (size_t i = 0; i < width; ++i) infi[i] = as_int(in.value());
  for (size_t i = 0; i < corr.size(); ++i) corr[i] = in.value() / (4.0 * width);
  dl.fill(in);
  double errest = kUnwritten, value = kUnwritten;
  int status = -1;
  static int s_n, s_nu, s_maxevl;
  static HostArray *s_lower, *s_upper, *s_corr, *s_dl;
  static IntArray* s_infi;
  s_n = n, s_nu = nu, s_maxevl = maxevl;
  s_lower = &lower, s_upper = &upper, s_corr = &corr, s_dl = &dl, s_infi = &infi;
  g_failure_report = [] {
    fprintf(stderr, "mvtdst_ n %d nu %d maxevl %d\n", s_n, s_nu, s_maxevl);
    for (size_t i = 0; i < s_lower->size(); ++i)
      fprintf(stderr, "  %zu: lower %.17g upper %.17g infi %d dl %.17g\n", i, (*s_lower)[i],
              (*s_upper)[i], (*s_infi)[i], (*s_dl)[i]);
    fprintf(stderr, "  corr:");
    for (size_t i = 0; i < s_corr->size(); ++i) fprintf(stderr, " %.17g", (*s_corr)[i]);
    fprintf(stderr, "\n");
  };
  mvtdst_(&n, &nu, lower.get(), upper.get(), infi.get(), corr.get(), dl.get(), &maxevl, &epsabs,
          &epsrel, &errest, &value, &status);
  require(status >= 0 && status <= 3, "mvtdst_ status", status);
  check_result(status, value, errest);
  check_probability(status, value, "mvtdst_ estimate outside [0, 1]");
  if (n < 1 || n > 100) require(status == 2 && ptblck_ == 0, "mvtdst_ dimension not refused", n);
  require(ptblck_ >= 0, "negative evaluation count", ptblck_);
  g_failure_report = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  if (in.byte() & 1)
    batch(in);
  else
    routine(in);
  return 0;
}
