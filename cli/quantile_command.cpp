// ormid quantile: the equicoordinate quantile q with P(X_i <= q for all i)
// = p (or the upper or two-sided tail), through libormid: the critical
// values of many-to-one and all-pairs comparison procedures.
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/reentrant.h"

namespace ormid_cli {

namespace {

// The two %s slots take kSettingsHelp and kOutputHelp in that order, so option texts shared with
// other commands are worded in one place.
void print_help() {
  std::printf(
      "usage: ormid quantile --p P -n N [options]\n"
      "The equicoordinate quantile q of an n-variable normal or Student t vector X:\n"
      "  lower tail  P(X_i <= q for every i) = P\n"
      "  upper tail  P(X_i > q for every i) = P\n"
      "  both tails  P(|X_i - mean_i| <= q for every i) = P (mean 0: |X_i| <= q)\n"
      "found by Brent's method with common random numbers; prints q, its error\n"
      "estimate, the probability at q with its error, and the status.\n"
      "  --p P               the probability, in (0, 1) (required)\n"
      "  --tail T            lower (default), upper or both\n"
      "  -n, --dim N         dimension (required)\n"
      "  --nu NU             degrees of freedom, 0..100000 (default 0: normal, lattice\n"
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

// The number goes unchanged through solve_quantile() to ormid_quantile(), so "both" reaches the
// library as 2 and the numbering must stay in step with it. The match is exact: "Upper" is
// refused. No value follows the last line, so bad_input() is relied on not to return.
int parse_tail(const std::string& text) {
  if (text == "lower") return 0;
  if (text == "upper") return 1;
  if (text == "both") return 2;
  bad_input("--tail: '" + echoed(text) + "' is not lower, upper or both");
}

}  // namespace

// Reads and checks the options, solves once and prints one answer. It returns 0 after an answer
// whatever the answer's status is: the status is part of the output, not of the exit code.
int run_quantile(const Words& words) {
  // Each entry gives the long name, the short form or null, and whether a value follows.
  Options options(words, {{"--p", nullptr, true},       {"--tail", nullptr, true},
                          {"--dim", "-n", true},        {"--corr", nullptr, true},
                          {"--cov", nullptr, true},     {"--mean", nullptr, true},
                          {"--nu", nullptr, true},      {"--delta", nullptr, true},
                          {"--method", nullptr, true},  {"--seed", nullptr, true},
                          {"--error-rule", nullptr, true},
                          {"--maxpts", nullptr, true},  {"--abseps", nullptr, true},
                          {"--releps", nullptr, true},  {"--tolerance", nullptr, true},
                          {"--json", nullptr, false},   {"--output", "-o", true},
                          {"--help", "-h", false}});
  // Help comes before the checks for required options, so "--help" works without --p and --dim.
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (!options.positionals().empty())
    bad_input("unexpected argument '" + echoed(options.positionals().front()) + "'");
  if (!options.has("--p")) bad_input("--p (the probability) is required");
  double p = parse_number(options.get("--p"), "--p");
  // The negated form also refuses a NaN, for which both comparisons are false. The ends are
  // excluded: 0.95 passes, 0 and 1 do not.
  if (!(p > 0 && p < 1)) bad_input("--p: " + format_number(p) + " is not inside (0, 1)");
  int tail = parse_tail(options.get("--tail", "lower"));
  if (!options.has("--dim")) bad_input("--dim (the dimension) is required");
  // The range is handed to parse_whole(), so the narrowing to int happens on a value already
  // within 1..kMaxDimension.
  int n = static_cast<int>(parse_whole(options.get("--dim"), "--dim", 1, kMaxDimension));
  double tolerance = parse_number(options.get("--tolerance", "0"), "--tolerance");
  // Zero is allowed and is the default; a NaN would fail this test too.
  if (!(tolerance >= 0)) bad_input("--tolerance must not be negative");
  const Method& method = find_method(options.get("--method", "lattice"));
  // The dimension has to be known by now: it fixes how many means and matrix values are expected.
  ReentrantSettings reentrant = read_reentrant_settings(options, n);
  Settings settings = read_settings(options, method, n, false);

  // Opened after the option checks and before the solving: refused options make no temporary file,
  // and an unwritable folder is reported before the work starts.
  Output out(options.get("--output"));
  // reentrant.used is not consulted, because quantiles go to libormid in either case.
  QuantileAnswer q = solve_quantile(method, settings, reentrant, p, tail, tolerance);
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
  // Until here the answer is only in the buffer; this call writes it and puts an --output file in
  // place.
  out.finish();
  return 0;
}

}  // namespace ormid_cli
