// Time to 1 % relative accuracy of the tilted and the lattice method, and of
// the automatic choice, for equicorrelated orthants (correlation 1/2) at
// P = 1e-5, 1e-10, 1e-20 with n = 5, 20, 50, normal and t with 10 degrees
// of freedom (references: tests/tilted/reference/one_factor_bench.inc).
// Every figure comes from the same run: the ratios are what to read.
// A method "reaches" 1 % when it stops with status 0 and is within 1 % of
// the reference; otherwise its time is the time it spent on the default
// budget, marked with '>'. A second table gives moderate probabilities,
// where the lattice method is the fast one.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ormid/ormid.h"
#include "tests/tilted/reference/one_factor_reference.h"

namespace {

const OneFactorReference kProblems[] = {
#include "tests/tilted/reference/one_factor_bench.inc"
};

struct Run {
  double seconds;
  double relative;  // actual relative error (NaN without a reference)
  int status, method;
};

Run run(int method, int n, double nu, double a, double rho, double log_p, uint64_t seed,
        double releps, double abseps) {
  std::vector<double> lower(n, a), corr(n * (n - 1) / 2, rho);
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = n;
  p.method = method;
  p.lower = lower.data();
  p.correlation = corr.data();
  p.df = nu;
  ormid_options o;
  ormid_options_init(&o);
  o.abseps = abseps;
  o.releps = releps;
  ormid_context* c = ormid_context_create(seed, nullptr);
  ormid_log_result r;
  ormid_log_result_init(&r);
  const auto t0 = std::chrono::steady_clock::now();
  // The log form for every method: its tolerance is the relative error.
  ormid_log_probability(c, &p, &o, &r);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ormid_context_free(c);
  return Run{s, std::fabs(std::expm1(r.log_value - log_p)), r.status, r.method};
}

// The median time over three seeds; reached when every seed reached 1 %.
struct Summary {
  double seconds;
  bool reached;
  int method;
};

Summary summarise(int method, const OneFactorReference& ref, double tolerance) {
  double t[3];
  bool reached = true;
  int chosen = -1;
  for (int s = 0; s < 3; ++s) {
    const Run r = run(method, ref.n, ref.nu, ref.a, ref.rho, ref.log_p, 100 + s, 0, tolerance);
    t[s] = r.seconds;
    reached = reached && r.status == 0 && !(r.relative > 1e-2);
    chosen = r.method;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (t[j] < t[i]) std::swap(t[i], t[j]);
  return Summary{t[1], reached, chosen};
}

const char* name(int method) { return method == ORMID_TILTED ? "tilted" : "lattice"; }

}  // namespace

int main() {
  std::printf("Time to 1 %% relative accuracy (median of 3 seeds), log tolerance 1e-2\n");
  std::printf("%4s %4s %8s %12s %12s %10s %12s %8s %s\n", "n", "nu", "P", "lattice s", "tilted s",
              "lat/tilt", "auto s", "auto/best", "auto chose");
  for (const OneFactorReference& ref : kProblems) {
    const Summary l = summarise(ORMID_LATTICE, ref, 1e-2);
    const Summary t = summarise(ORMID_TILTED, ref, 1e-2);
    const Summary a = summarise(ORMID_AUTO, ref, 1e-2);
    const double best = l.reached && (!t.reached || l.seconds < t.seconds) ? l.seconds : t.seconds;
    std::printf("%4d %4g %8.0e %c%11.4f %c%11.4f %c%9.1f %c%11.4f %8.2f %s\n", ref.n, ref.nu,
                std::exp(ref.log_p), l.reached ? ' ' : '>', l.seconds, t.reached ? ' ' : '>',
                t.seconds, l.reached ? ' ' : '>', l.seconds / t.seconds, a.reached ? ' ' : '>',
                a.seconds, a.seconds / best, name(a.method));
  }
  // Moderate probabilities: equicorrelated orthants without references;
  // both methods stop on their own (honest) error estimates.
  std::printf("\nModerate probabilities, tolerance abseps 1e-4 on P (median of 3 seeds)\n");
  std::printf("%4s %4s %6s %10s %12s %12s %10s %12s %s\n", "n", "nu", "a", "P", "lattice s",
              "tilted s", "lat/tilt", "auto s", "auto chose");
  for (int nu : {0, 10})
    for (int n : {3, 5, 10, 20, 50})
      for (double a : {0.0, 1.0, 2.0}) {
        double times[3][3];
        int chose = -1;
        double value = 0;
        const int methods[3] = {ORMID_LATTICE, ORMID_TILTED, ORMID_AUTO};
        for (int m = 0; m < 3; ++m)
          for (int s = 0; s < 3; ++s) {
            std::vector<double> lower(n, a), corr(n * (n - 1) / 2, 0.5);
            ormid_problem p;
            ormid_problem_init(&p);
            p.dimension = n;
            p.method = methods[m];
            p.lower = lower.data();
            p.correlation = corr.data();
            p.df = nu;
            ormid_options o;
            ormid_options_init(&o);
            ormid_context* c = ormid_context_create(200 + s, nullptr);
            ormid_result r;
            ormid_result_init(&r);
            const auto t0 = std::chrono::steady_clock::now();
            ormid_probability(c, &p, &o, &r);
            times[m][s] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ormid_context_free(c);
            if (m == 2) chose = r.method;
            if (m == 0) value = r.value;
          }
        double med[3];
        for (int m = 0; m < 3; ++m) {
          double* t = times[m];
          for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
              if (t[j] < t[i]) std::swap(t[i], t[j]);
          med[m] = t[1];
        }
        std::printf("%4d %4d %6.1f %10.3e %12.5f %12.5f %10.2f %12.5f %s\n", n, nu, a, value,
                    med[0], med[1], med[0] / med[1], med[2], name(chose));
      }
  return 0;
}
