// ormid batch: many multivariate rows sharing dimension, correlations,
// degrees of freedom and tolerances, through one batch function.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/rows.h"

namespace ormid_cli {

namespace {

// Batches at least this long show a progress bar when standard error is a
// terminal; they are then solved in slices, which gives the same results as
// one call because the libraries carry their state from call to call.
constexpr int kProgressRows = 200;
constexpr int kProgressSlices = 50;

void print_help() {
  std::printf(
      "usage: ormid batch -n N [options] [FILE|-]\n"
      "Rectangle probabilities of many rows read from FILE or standard input, one\n"
      "problem per line: n lower limits, n upper limits and optionally n infinity\n"
      "codes, comma-separated (without codes, infinite limits imply them). Lines\n"
      "starting with # and blank lines are skipped. Results go to standard output\n"
      "as CSV (row,value,error,status) or, with --json, as a JSON array.\n"
      "  -n, --dim N         dimension shared by every row (required)\n"
      "  --nu NU             degrees of freedom (default 0: normal, lattice only)\n"
      "%s"
      "  --json              JSON output\n"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n",
      kSettingsHelp);
}

void draw_progress(int done, int total) {
  constexpr int kWidth = 40;
  int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total);
  std::fprintf(stderr, "\r[%.*s%*s] %3d%% %d/%d rows", filled,
               "########################################", kWidth - filled, "",
               static_cast<int>(static_cast<long long>(done) * 100 / total), done, total);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

int run_batch_command(const Words& words) {
  Options options(words, {{"--dim", "-n", true},      {"--corr", nullptr, true},
                          {"--nu", nullptr, true},    {"--delta", nullptr, true},
                          {"--method", nullptr, true}, {"--library", nullptr, true},
                          {"--maxpts", nullptr, true}, {"--abseps", nullptr, true},
                          {"--releps", nullptr, true}, {"--json", nullptr, false},
                          {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (options.positionals().size() > 1)
    bad_input("unexpected argument '" + options.positionals()[1] + "'");
  if (!options.has("--dim")) bad_input("--dim (the dimension of every row) is required");
  int n = static_cast<int>(parse_whole(options.get("--dim"), "--dim", 1, kMaxDimension));
  const Method& method = find_method(options.get("--method", "lattice"));
  BatchFunction function = find_batch_function(method, options.get("--library", "mvt"));
  Settings settings;
  settings.n = n;
  settings.corr = packed_correlations(options.get("--corr"), n);
  read_settings(options, method, false, settings);

  std::vector<TextRow> rows =
      read_rows(options.positionals().empty() ? std::string() : options.positionals()[0]);
  if (rows.size() > 2147483647u / static_cast<size_t>(3 * n)) bad_input("too many rows");
  std::vector<double> lower, upper, codes;
  for (const TextRow& row : rows) {
    size_t count = row.fields.size();
    if (count != static_cast<size_t>(2 * n) && count != static_cast<size_t>(3 * n))
      bad_input(row_place(row) + std::to_string(count) + " fields; dimension " +
                std::to_string(n) + " needs " + std::to_string(2 * n) + " limits or " +
                std::to_string(3 * n) + " limits and codes");
    std::string where = row_place(row);
    for (int j = 0; j < n; ++j) {
      double a = parse_number(row.fields[j], where + "lower limit " + std::to_string(j + 1));
      double b = parse_number(row.fields[n + j], where + "upper limit " + std::to_string(j + 1));
      lower.push_back(a);
      upper.push_back(b);
      codes.push_back(count == static_cast<size_t>(3 * n)
                          ? parse_code(row.fields[2 * n + j], where + "code " + std::to_string(j + 1))
                          : implied_code(a, b));
    }
  }

  int total = static_cast<int>(rows.size());
  std::vector<Result> results;
  bool show_progress = total >= kProgressRows && isatty(STDERR_FILENO);
  int slice = show_progress ? std::max(1, total / kProgressSlices) : std::max(1, total);
  for (int first = 0; first < total; first += slice) {
    int count = std::min(slice, total - first);
    size_t offset = static_cast<size_t>(first) * n;
    size_t end = offset + static_cast<size_t>(count) * n;
    std::vector<double> l(lower.begin() + offset, lower.begin() + end);
    std::vector<double> u(upper.begin() + offset, upper.begin() + end);
    std::vector<double> c(codes.begin() + offset, codes.begin() + end);
    run_batch(function, settings, count, l, u, c, results);
    if (show_progress) draw_progress(first + count, total);
  }

  if (options.has("--json")) {
    std::printf("[");
    for (int i = 0; i < total; ++i)
      std::printf("%s\n  {\"row\": %d, \"value\": %s, \"error\": %s, \"status\": %s}",
                  i == 0 ? "" : ",", i + 1, format_json_number(results[i].value).c_str(),
                  format_json_number(results[i].error).c_str(),
                  format_json_number(results[i].status).c_str());
    std::printf("%s]\n", total == 0 ? "" : "\n");
  } else {
    std::printf("row,value,error,status\n");
    for (int i = 0; i < total; ++i)
      std::printf("%d,%s,%s,%s\n", i + 1, format_number(results[i].value).c_str(),
                  format_number(results[i].error).c_str(), format_number(results[i].status).c_str());
  }
  return 0;
}

}  // namespace ormid_cli
