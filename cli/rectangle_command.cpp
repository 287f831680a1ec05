// ormid mvn / ormid mvt: one rectangle probability.
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/reentrant.h"

namespace ormid_cli {

namespace {

// Serves both commands. The arguments must stay in the order of the seven %s slots; for mvn the
// third slot, the --nu line, gets an empty string, so the line vanishes without a gap.
void print_help(bool student) {
  std::printf(
      "usage: ormid %s --lower L1,...,Ln --upper U1,...,Un [options]\n"
      "One rectangle probability P(L <= X <= U) of a %s vector X;\n"
      "prints the value, its error estimate and the status with its meaning.\n"
      "  --lower L,...       n lower limits\n"
      "  --upper U,...       n upper limits\n"
      "  --infin C,...       infinity codes (-1 both limits infinite, 0 (-inf, U],\n"
      "                      1 [L, inf), 2 [L, U]); default: implied by infinite limits\n"
      "  -n, --dim N         dimension (optional; checked against the limits)\n"
      "%s"
      "%s"
      "%s"
      "  --json              print the result as a JSON object\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n"
      "%s",
      student ? "mvt" : "mvn",
      student ? "multivariate Student t (central, or non-central with --delta)"
              : "multivariate normal (mean --delta, unit variances)",
      student ? "  --nu NU             degrees of freedom, a whole number in 1..100000\n" : "",
      kSettingsHelp, kReentrantHelp, kOutputHelp, kStatusHelp);
}

// The body of both commands. The limits set the dimension, everything else is checked against it,
// and the rectangle is then solved either by libormid or as a batch of one row. A status other
// than 0 is printed with the answer and still returns 0.
int run_rectangle(const Words& words, bool student) {
  Options options(words, {{"--lower", nullptr, true},  {"--upper", nullptr, true},
                          {"--infin", nullptr, true},  {"--dim", "-n", true},
                          {"--corr", nullptr, true},   {"--nu", nullptr, true},
                          {"--delta", nullptr, true},  {"--method", nullptr, true},
                          {"--library", nullptr, true}, {"--maxpts", nullptr, true},
                          {"--abseps", nullptr, true}, {"--releps", nullptr, true},
                          {"--json", nullptr, false},  {"--output", "-o", true},
                          {"--mean", nullptr, true},   {"--cov", nullptr, true},
                          {"--seed", nullptr, true},   {"--threads", nullptr, true},
                          {"--error-rule", nullptr, true},
                          {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help(student);
    return 0;
  }
  if (!options.positionals().empty())
    bad_input("unexpected argument '" + echoed(options.positionals().front()) + "'");
  // --nu is in the shared option table, so mvn has to refuse it by hand.
  if (!student && options.has("--nu")) bad_input("--nu belongs to ormid mvt");
  if (!options.has("--lower") || !options.has("--upper"))
    bad_input("--lower and --upper are required");
  std::vector<double> lower = parse_number_list(options.get("--lower"), "--lower");
  std::vector<double> upper = parse_number_list(options.get("--upper"), "--upper");
  // This check and the next bound the length to 1..kMaxDimension before it is narrowed to int.
  if (lower.empty()) bad_input("--lower: at least one limit is needed");
  if (lower.size() > static_cast<size_t>(kMaxDimension))
    bad_input("--lower: " + std::to_string(lower.size()) + " limits; no method takes more than " +
              std::to_string(kMaxDimension) + " variables");
  int n = static_cast<int>(lower.size());
  // --dim never sets the dimension, it only confirms it: "--lower 0,0 --dim 3" is refused because
  // two limits were given.
  if (options.has("--dim")) {
    long long dim = parse_whole(options.get("--dim"), "--dim", 1, kMaxDimension);
    if (dim != n)
      bad_input("--lower has " + std::to_string(n) + " limits for dimension " + std::to_string(dim));
  }
  // Later code indexes both lists with the same j up to n, so unequal lengths must stop here.
  if (upper.size() != lower.size())
    bad_input("--upper has " + std::to_string(upper.size()) + " limits, --lower " +
              std::to_string(n));
  std::vector<double> codes;
  // Given codes replace the implied ones completely, so there must be one for each variable; a
  // partial list is not filled up.
  if (options.has("--infin")) {
    for (const std::string& text : split_fields(options.get("--infin")))
      codes.push_back(parse_code(text, "--infin"));
    if (codes.size() != lower.size())
      bad_input("--infin has " + std::to_string(codes.size()) + " codes for " +
                std::to_string(n) + " variables");
  } else {
    // With --lower 0,-inf and --upper 1,2 the codes described in the help are 2 for the first
    // variable and 0 for the second.
    for (int j = 0; j < n; ++j) codes.push_back(implied_code(lower[j], upper[j]));
  }

  const Method& method = find_method(options.get("--method", "lattice"));
  // Read before the solver is chosen, since its used flag makes that choice below. It also refuses
  // --library together with an option that needs libormid.
  ReentrantSettings reentrant = read_reentrant_settings(options, n);
  Settings settings = read_settings(options, method, n, student);

  // Made once the options have passed and before the solving, so that an unwritable folder costs
  // no computation.
  Output out(options.get("--output"));
  std::vector<Result> results;
  if (reentrant.used) {
    results.push_back(solve_reentrant(method, settings, reentrant, lower, upper, codes));
  } else {
    // --library is looked up only on this path. The single rectangle is passed as a batch of 1
    // row, which lets the batch code serve here as well.
    BatchFunction function = find_batch_function(method, options.get("--library", "mvt"));
    run_batch(function, settings, 1, lower, upper, codes, results);
  }
  // Both paths append to results and one rectangle was asked for, so the answer is the first
  // element. The reference stays valid because results is not changed again.
  const Result& r = results.front();
  if (options.has("--json")) {
    out.add("{\"value\": " + format_json_number(r.value) + ", \"error\": " +
            format_json_number(r.error) + ", \"status\": " + format_json_number(r.status) +
            ", \"meaning\": \"" + status_meaning(r.status) + "\"}\n");
  } else {
    out.add("value   " + format_number(r.value) + "\nerror   " + format_number(r.error) +
            "\nstatus  " + format_number(r.status) + " (" + status_meaning(r.status) + ")\n");
  }
  // The text has only been buffered so far; this writes it and completes an --output file.
  out.finish();
  return 0;
}

}  // namespace

// The flag selects the help text, whether --nu is accepted, and how read_settings() reads the
// options.
int run_mvn(const Words& words) { return run_rectangle(words, false); }
int run_mvt(const Words& words) { return run_rectangle(words, true); }

}  // namespace ormid_cli
