// A multivariate batch call decoded from the fuzzer's bytes, with host
// arrays of exactly the sizes the batch convention gives them (nrow*n limits
// and codes, n(n-1)/2 correlations, n non-centralities, nrow outputs).
#ifndef ORMID_FUZZ_BATCH_PROBLEM_H
#define ORMID_FUZZ_BATCH_PROBLEM_H

#include "fuzz/fuzz_input.h"
#include "ormid/batch.h"

// The classic batch functions under libormid-mvt1's names (the plain names
// are declared in ormid/batch.h; both are defined in every build).
extern "C" {
int _dllranmvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
int _dllkromvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
int _dllsadmvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
int _dllsphmvt(double*, double*, double*, double*, double*, double*, double*, double*, double*,
               double*, double*, double*, double*);
}

namespace ormid_fuzz {

// Bounds that keep one input fast. Larger budgets and row counts run the
// same code for longer; dimensions above `kWidestCopied` reach the batch
// loop, which neither copies nor reads such rows, so their arrays are empty.
struct BatchLimits {
  int max_rows = 3;
  int max_budget = 10000;
  int max_budget_wide = 2000;   // for dimensions above 20
  int max_dof = -1;             // fold larger degrees of freedom (-1: keep)
  int refused_dof = 2147483647; // above this the method refuses: keep as is
};

inline constexpr int kWidestCopied = 102;
inline constexpr double kUnwritten = -7.0;

struct BatchProblem {
  double nrow, n, nu, maxevl, epsabs, epsrel;
  int rows, dim;
  size_t width;  // the n of the array sizes (0 when the arrays are empty)
  HostArray lower, upper, infi, corr, dl, errest, value, status;

  BatchProblem(Input& in, const BatchLimits& limits) : BatchProblem(decode_head(in, limits), in) {}

 private:
  struct Head {
    double nrow, n, nu, maxevl, epsabs, epsrel;
    int rows, dim;
    size_t width;
    bool small_correlations;
  };

  static Head decode_head(Input& in, const BatchLimits& limits) {
    Head h;
    h.nrow = in.value();
    h.n = in.value();
    h.nu = in.value();
    h.maxevl = in.value();
    h.epsabs = in.value();
    h.epsrel = in.value();
    h.small_correlations = (in.byte() & 1) != 0;
    h.rows = as_int(h.nrow);
    if (h.rows > limits.max_rows) {
      h.rows = limits.max_rows;
      h.nrow = limits.max_rows;
    }
    if (h.rows < 0) h.rows = 0;
    h.dim = as_int(h.n);
    h.width = h.dim > 0 && h.dim <= kWidestCopied ? static_cast<size_t>(h.dim) : 0;
    const int cap = h.dim > 20 ? limits.max_budget_wide : limits.max_budget;
    if (as_int(h.maxevl) > cap) h.maxevl = cap;
    const int dof = as_int(h.nu);
    if (limits.max_dof >= 0 && dof > limits.max_dof && dof <= limits.refused_dof)
      h.nu = limits.max_dof + dof % 100;
    return h;
  }

  BatchProblem(const Head& h, Input& in)
      : nrow(h.nrow), n(h.n), nu(h.nu), maxevl(h.maxevl), epsabs(h.epsabs), epsrel(h.epsrel),
        rows(h.rows), dim(h.dim), width(h.width),
        lower(h.rows * h.width), upper(h.rows * h.width), infi(h.rows * h.width),
        corr(h.width > 1 ? h.width * (h.width - 1) / 2 : 0), dl(h.width),
        errest(h.rows), value(h.rows), status(h.rows) {
    lower.fill(in);
    upper.fill(in);
    infi.fill(in);
    // Half the inputs get small correlations, whose matrix is diagonally
    // dominant and so positive definite: those reach the integration itself.
    if (h.small_correlations) {
      for (size_t i = 0; i < corr.size(); ++i) corr[i] = in.value() / (8.0 * (h.width + 1));
    } else {
      corr.fill(in);
    }
    dl.fill(in);
    errest.fill_with(kUnwritten);
    value.fill_with(kUnwritten);
    status.fill_with(kUnwritten);
  }
};

// Prints the decoded call, so that a finding can be replayed as a test.
inline void describe(BatchProblem& p) {
  fprintf(stderr, "nrow %.17g n %.17g nu %.17g maxevl %.17g epsabs %.17g epsrel %.17g\n", p.nrow,
          p.n, p.nu, p.maxevl, p.epsabs, p.epsrel);
  auto row = [](const char* name, HostArray& a) {
    fprintf(stderr, "%s:", name);
    for (size_t i = 0; i < a.size(); ++i) fprintf(stderr, " %.17g", a[i]);
    fprintf(stderr, "\n");
  };
  row("lower", p.lower);
  row("upper", p.upper);
  row("infi", p.infi);
  row("corr", p.corr);
  row("dl", p.dl);
  row("errest", p.errest);
  row("value", p.value);
  row("status", p.status);
}

// With ORMID_FUZZ_SHOW set, prints every decoded call before it is made:
// the way to see the input of a timeout when replaying it.
inline void show_if_asked(BatchProblem& p) {
  if (getenv("ORMID_FUZZ_SHOW") != nullptr) describe(p);
}

// The promises every row's outputs keep: all three written, a known status,
// and a reported success carrying a number with a non-negative error.
inline void check_rows(BatchProblem& p, int highest_status, bool averaging) {
  static BatchProblem* current;
  current = &p;
  g_failure_report = [] { describe(*current); };
  for (int i = 0; i < p.rows; ++i) {
    const double s = p.status[i];
    require(s == 0 || s == 1 || s == 2 || (s == 3 && highest_status >= 3), "unknown status", s, i);
    require(p.value[i] != kUnwritten || p.errest[i] != kUnwritten, "row not written", i, s);
    check_result(static_cast<int>(s), p.value[i], p.errest[i]);
    if (averaging) check_probability(static_cast<int>(s), p.value[i], "estimate outside [0, 1]");
    if (s == 2) require(p.value[i] == 0 && p.errest[i] == 1, "status 2 without value 0, error 1");
    if (s == 3) require(p.value[i] == 0 && p.errest[i] == 1, "status 3 without value 0, error 1");
  }
  g_failure_report = nullptr;
}

using ClassicBatchFunction = int (*)(double*, double*, double*, double*, double*, double*,
                                     double*, double*, double*, double*, double*, double*,
                                     double*);

// Solves the decoded problem with one classic-method batch function and
// checks every row (`averaging`: estimates held to [0, 1]).
inline void run_classic_batch(ClassicBatchFunction f, BatchProblem& p, bool averaging) {
  show_if_asked(p);
  const int rc = f(&p.nrow, &p.n, &p.nu, p.lower.get(), p.upper.get(), p.infi.get(), p.corr.get(),
                   &p.maxevl, &p.epsabs, &p.epsrel, p.errest.get(), p.value.get(),
                   p.status.get());
  require(rc == 0, "classic batch function returned nonzero", rc);
  check_rows(p, 3, averaging);
}

}  // namespace ormid_fuzz

#endif
