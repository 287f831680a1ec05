// ormid quantile: the equicoordinate quantile q with P(X_i <= q for all i)
// = p (or the upper or two-sided tail), through libormid: the critical
// values of many-to-one and all-pairs comparison procedures.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/comparisons.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/reentrant.h"

namespace ormid_cli {

namespace {

void print_help() {
  std::printf(
      "usage: ormid quantile --p P -n N [options]\n"
      "       ormid quantile --dunnett SIZES | --tukey SIZES [--alpha A] [options]\n"
      "The equicoordinate quantile q of an n-variable normal or Student t vector X:\n"
      "  lower tail  P(X_i <= q for every i) = P\n"
      "  upper tail  P(X_i > q for every i) = P\n"
      "  both tails  P(-q <= X_i <= q for every i) = P (the limits are -q and q on\n"
      "              the scale of X whatever --mean: with a nonzero mean this is not\n"
      "              P(|X_i - mean_i| <= q))\n"
      "found by Brent's method with common random numbers; prints q, its error\n"
      "estimate, the probability at q with its error, and the status.\n"
      "Multiple comparisons of group means, from the group sizes N0,N1,...:\n"
      "  --dunnett SIZES     critical value of many-to-one comparisons with the\n"
      "                      control N0 (Dunnett): |T_i| <= c with probability 1 - A\n"
      "  --alternative H     two-sided (default), greater (T_i <= c) or less\n"
      "                      (T_i >= c, c negative), with --dunnett\n"
      "  --tukey SIZES       critical value of all pairwise comparisons (Tukey), on\n"
      "                      the scale of the studentized range (2..14 groups)\n"
      "  --alpha A           family-wise error rate (default 0.05)\n"
      "  With these, -n, --p, --tail, --corr and --cov are not given; --df defaults\n"
      "  to the pooled degrees of freedom N0 + N1 + ... - groups (0: known variance).\n"
      "  --p P               the probability, in (0, 1) (required)\n"
      "  --tail T            lower (default), upper or both\n"
      "  -n, --dim N         dimension (required)\n"
      "  --df DF, --nu DF    degrees of freedom, 0..100000 (default 0: normal, lattice\n"
      "                      only)\n"
      "  --tolerance T       absolute tolerance on q (default 0: from the\n"
      "                      probability's tolerance)\n"
      "%s"
      "  --mean M,...        n means (default 0)\n"
      "  --cov C,...         the full n*n covariance (scale) matrix, in place of --corr\n"
      "  --seed S            seed of the random streams (default 0)\n"
      "  --json              print the result as a JSON object\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n",
      kSettingsHelp, kOutputHelp);
}

int parse_tail(const std::string& text) {
  if (text == "lower") return 0;
  if (text == "upper") return 1;
  if (text == "both") return 2;
  bad_input("--tail: '" + echoed(text) + "' is not lower, upper or both");
}

}  // namespace

void print_answer(const Options& options, const QuantileAnswer& q);
int run_comparisons(const Options& options);

int run_quantile(const Words& words) {
  Options options(words, {{"--p", nullptr, true},       {"--tail", nullptr, true},
                          {"--dim", "-n", true},        {"--corr", nullptr, true},
                          {"--cov", nullptr, true},     {"--mean", nullptr, true},
                          {"--df", "--nu", true},      {"--delta", nullptr, true},
                          {"--method", nullptr, true},  {"--seed", nullptr, true},
                          {"--error-rule", nullptr, true},
                          {"--maxpts", nullptr, true},  {"--abseps", nullptr, true},
                          {"--releps", nullptr, true},  {"--tolerance", nullptr, true},
                          {"--json", nullptr, false},   {"--output", "-o", true},
                          {"--dunnett", nullptr, true}, {"--tukey", nullptr, true},
                          {"--alpha", nullptr, true},   {"--alternative", nullptr, true},
                          {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (!options.positionals().empty())
    bad_input("unexpected argument '" + echoed(options.positionals().front()) + "'");
  if (options.has("--dunnett") || options.has("--tukey")) return run_comparisons(options);
  for (const char* name : {"--alpha", "--alternative"})
    if (options.has(name)) bad_input(std::string(name) + " belongs to --dunnett or --tukey");
  if (!options.has("--p")) bad_input("--p (the probability) is required");
  double p = parse_number(options.get("--p"), "--p");
  if (!(p > 0 && p < 1)) bad_input("--p: " + format_number(p) + " is not inside (0, 1)");
  int tail = parse_tail(options.get("--tail", "lower"));
  if (!options.has("--dim")) bad_input("--dim (the dimension) is required");
  int n = static_cast<int>(parse_whole(options.get("--dim"), "--dim", 1, kMaxDimension));
  double tolerance = parse_number(options.get("--tolerance", "0"), "--tolerance");
  if (!(tolerance >= 0)) bad_input("--tolerance must not be negative");
  const Method& method = find_method(options.get("--method", "lattice"));
  ReentrantSettings reentrant = read_reentrant_settings(options, n, method);
  Settings settings = read_settings(options, method, n, false);

  print_answer(options, solve_quantile(method, settings, reentrant, p, tail, tolerance));
  return 0;
}

void print_answer(const Options& options, const QuantileAnswer& q) {
  Output out(options.get("--output"));
  if (options.has("--json")) {
    out.add("{\"quantile\": " + format_json_number(q.quantile) + ", \"error\": " +
            format_json_number(q.error) + ", \"probability\": " + format_json_number(q.probability) +
            ", \"probability_error\": " + format_json_number(q.probability_error) +
            ", \"status\": " + format_json_number(q.status) + ", \"meaning\": \"" +
            status_meaning(q.status) + "\"}\n");
  } else {
    out.add("quantile     " + format_number(q.quantile) + "\nerror        " + format_number(q.error) +
            "\nprobability  " + format_number(q.probability) + "\nprob. error  " +
            format_number(q.probability_error) + "\nstatus       " + format_number(q.status) + " (" +
            status_meaning(q.status) + ")\n");
  }
  out.finish();
}

// --dunnett or --tukey: the sizes give the dimension and correlations, the
// pooled df is the default, and p is 1 - alpha.
int run_comparisons(const Options& options) {
  if (options.has("--dunnett") && options.has("--tukey")) bad_input("give --dunnett or --tukey, not both");
  for (const char* name : {"--p", "--dim", "--tail", "--corr", "--cov", "--mean", "--delta"})
    if (options.has(name))
      bad_input(std::string(name) + " is not taken with --dunnett or --tukey (the group sizes "
                "give the problem)");
  const bool tukey = options.has("--tukey");
  const char* which = tukey ? "--tukey" : "--dunnett";
  std::vector<double> sizes = parse_number_list(options.get(which), which);
  if (sizes.size() < 2) bad_input(std::string(which) + ": at least two group sizes are needed");
  double total = 0;
  for (double n : sizes) {
    if (!(n >= 1 && n <= 1e9 && n == std::floor(n)))
      bad_input(std::string(which) + ": group sizes must be whole numbers of at least 1, not " +
                format_number(n));
    total += n;
  }
  const size_t k = sizes.size();
  const size_t dimension = tukey ? k * (k - 1) / 2 : k - 1;
  if (dimension > static_cast<size_t>(kMaxDimension))
    bad_input(std::string(which) + ": " + std::to_string(k) + " groups make " +
              std::to_string(dimension) + " comparisons; at most " + std::to_string(kMaxDimension));
  double alpha = parse_number(options.get("--alpha", "0.05"), "--alpha");
  if (!(alpha > 0 && alpha < 1)) bad_input("--alpha: " + format_number(alpha) + " is not inside (0, 1)");
  std::string alternative = options.get("--alternative", "two-sided");
  if (tukey && options.has("--alternative")) bad_input("--alternative belongs to --dunnett");
  if (alternative != "two-sided" && alternative != "greater" && alternative != "less")
    bad_input("--alternative: '" + echoed(alternative) + "' is not two-sided, greater or less");
  const Method& method = find_method(options.get("--method", "lattice"));
  const int n = static_cast<int>(dimension);
  ReentrantSettings reentrant = read_reentrant_settings(options, n, method);
  Settings settings = read_settings(options, method, n, false);
  if (!options.has("--df")) {
    const double pooled = total - static_cast<double>(k);
    if (pooled < 1) bad_input(std::string(which) + ": the sizes leave no degrees of freedom; give --df");
    if (pooled > kMaxDegreesOfFreedom) bad_input("the pooled degrees of freedom exceed 100000; give --df 0");
    settings.nu = pooled;
  }
  if (!method.lattice && settings.nu < 1) bad_input("the classic methods need --df of at least 1");
  settings.corr = tukey ? all_pairs_correlations(sizes) : many_to_one_correlations(sizes);
  double tolerance = parse_number(options.get("--tolerance", "0"), "--tolerance");
  if (!(tolerance >= 0)) bad_input("--tolerance must not be negative");
  const int tail = tukey || alternative == "two-sided" ? 2 : 0;
  QuantileAnswer q = solve_quantile(method, settings, reentrant, 1 - alpha, tail, tolerance);
  if (tukey) {
    q.quantile *= std::sqrt(2.0);
    q.error *= std::sqrt(2.0);
  } else if (alternative == "less") {
    q.quantile = -q.quantile;
  }
  print_answer(options, q);
  return 0;
}

}  // namespace ormid_cli
