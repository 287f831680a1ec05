// ormid-honesty-battery [rows per method] [threads] [largest n] [seed]
// Prints, per method and stopping rule, how often status-0 results are
// within their error, the worst ratio of actual to estimated error, and
// how often status-1 errors cover; then the trivariate orthant case and
// the cost of the honest rule against the libraries' (median over cases of
// the ratio of times, both rules run on the same cases in one run).
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "battery.h"

using namespace ormid::honesty;

int main(int argc, char** argv) {
  const int rows = argc > 1 ? atoi(argv[1]) : 400;
  const int threads = argc > 2 ? atoi(argv[2]) : 6;
  const int largest_n = argc > 3 ? atoi(argv[3]) : 100;
  // Another seed draws other cases (and other generator streams).
  const int seed = argc > 4 ? atoi(argv[4]) : 1000;
  printf("| method / rule          |  rows | st. 0 | within  | worst  | >2x  | >tol | st. 1 | covered   |\n");
  printf("|---|---|---|---|---|---|---|---|---|\n");
  const Method methods[] = {Method::kLatticeNormal, Method::kLatticeT, Method::kCrude,
                            Method::kKorobov,       Method::kSubregion, Method::kSpherical};
  char costs[6][128];
  int im = 0;
  std::vector<double> pooled;  // every case's ratio, of every method
  for (Method m : methods) {
    const std::vector<Case> cases = random_cases(m, rows, seed + static_cast<int>(m), largest_n, 0, threads);
    std::vector<Outcome> lib, hon;
    run_both_rules(m, cases, static_cast<uint64_t>(seed - 1000) * rows, threads, &lib, &hon);
    const Tally a = tally_of(cases, lib);
    const Tally b = tally_of(cases, hon);
    char label[64];
    snprintf(label, sizeof label, "%s, library", method_name(m));
    printf("%s\n", tally_line(label, a).c_str());
    snprintf(label, sizeof label, "%s, honest", method_name(m));
    printf("%s\n", tally_line(label, b).c_str());
    std::vector<double> ratio;
    double ta = 0, tb = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
      ratio.push_back(hon[k].seconds / std::max(lib[k].seconds, 1e-9));
      pooled.push_back(ratio.back());
      ta += lib[k].seconds;
      tb += hon[k].seconds;
    }
    std::sort(ratio.begin(), ratio.end());
    snprintf(costs[im++], sizeof costs[0], "| %-15s | %5.2f | %5.2f |", method_name(m),
             ratio[ratio.size() / 2], tb / ta);
    fflush(stdout);
  }
  const std::vector<Case> tri = trivariate_cases(300);
  for (Rule r : {Rule::kLibrary, Rule::kHonest}) {
    const Tally t = run_cases(Method::kLatticeNormal, r, tri, 0, threads);
    printf("%s\n", tally_line(r == Rule::kLibrary ? "trivariate, library" : "trivariate, honest", t)
                       .c_str());
  }
  printf("\n| method          | median time ratio honest/library | total time ratio |\n|---|---|---|\n");
  for (int i = 0; i < im; ++i) printf("%s\n", costs[i]);
  std::sort(pooled.begin(), pooled.end());
  printf("| every method    | %5.2f |       |\n", pooled[pooled.size() / 2]);
  return 0;
}
