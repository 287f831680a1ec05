// ormid batch: many multivariate rows sharing dimension, correlations,
// degrees of freedom and tolerances. The rows are read, solved and written
// in slices of bounded size, so memory stays flat whatever the number of
// rows; the results are those of one call with every row, because the
// libraries carry their state from call to call.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/reentrant.h"
#include "cli/rows.h"

namespace ormid_cli {

namespace {

// Limits and codes held at once: a slice of rows is at most this many
// doubles of each kind.
constexpr size_t kSliceValues = 1 << 15;
// With a progress bar (standard error a terminal) slices are short, so that
// the bar moves; it appears once this many rows are done.
constexpr int kProgressRows = 200;

// The four %s in the text are filled in order by the shared help strings at the end of the call,
// so moving one in the text means moving its argument too.
void print_help() {
  std::printf(
      "usage: ormid batch -n N [options] [FILE|-]\n"
      "Rectangle probabilities of many rows read from FILE or standard input, one\n"
      "problem per line: n lower limits, n upper limits and optionally n infinity\n"
      "codes, comma-separated (without codes, infinite limits imply them). Lines\n"
      "starting with # and blank lines are skipped, and so is a first line of\n"
      "column names; fields may be in double quotes. Results go to standard\n"
      "output as CSV (row,value,error,status) or, with --json, as a JSON array\n"
      "whose elements also give the meaning of the status.\n"
      "  -n, --dim N         dimension shared by every row (required)\n"
      "  --nu NU             degrees of freedom, 0..100000 (default 0: normal,\n"
      "                      lattice only)\n"
      "%s"
      "%s"
      "  --json              JSON output\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n"
      "%s"
      "Rows are solved as they are read; a bad row ends the run with status 2\n"
      "after the results before it: only exit status 0 means a complete result.\n",
      kSettingsHelp, kReentrantHelp, kOutputHelp, kStatusHelp);
}

// Rows done, and the share of the input read when its size is known.
void draw_progress(long long done, const RowReader& reader, bool last) {
  constexpr int kWidth = 40;
  if (reader.size() > 0) {
    // Capped at 99 because the input can be read to its end while rows are still to be solved; 100
    // is left for the closing call with last set.
    long long percent = last ? 100 : std::min(99LL, reader.bytes_read() * 100 / reader.size());
    // With 5000 of 20000 bytes read, percent is 25 and filled is 25 * 40 / 100 = 10.
    int filled = static_cast<int>(percent * kWidth / 100);
    // The precision cuts the row of 40 marks to the first filled ones, and the empty string padded
    // to kWidth - filled blanks out the rest. The carriage return makes each call overwrite the
    // line before it.
    std::fprintf(stderr, "\r[%.*s%*s] %3lld%% %lld rows", filled,
                 "########################################", kWidth - filled, "", percent, done);
  } else {
    std::fprintf(stderr, "\r%lld rows", done);
  }
  // Only the closing call ends the line, so whatever is printed next starts on a fresh one.
  if (last) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Appends one row to three flat arrays in which row i, counted within the slice, has its value j
// at i * n + j. Codes are stored for every row, given or implied, so the arrays stay the same
// length even when a file mixes rows with and without codes.
void add_row(const TextRow& row, int n, std::vector<double>& lower, std::vector<double>& upper,
             std::vector<double>& codes) {
  size_t count = row.fields.size();
  // For n = 3 a row has 6 fields or 9; any other count is refused before a field is parsed.
  if (count != static_cast<size_t>(2 * n) && count != static_cast<size_t>(3 * n))
    bad_input(row_place(row) + std::to_string(count) + " fields; dimension " + std::to_string(n) +
              " needs " + std::to_string(2 * n) + " limits or " + std::to_string(3 * n) +
              " limits and codes");
  std::string where = row_place(row);
  for (int j = 0; j < n; ++j) {
    // Fields 0 to n-1 are the lower limits, n to 2n-1 the upper limits and 2n to 3n-1 the codes.
    double a = parse_number(row.fields[j], where + "lower limit " + std::to_string(j + 1));
    double b = parse_number(row.fields[n + j], where + "upper limit " + std::to_string(j + 1));
    lower.push_back(a);
    upper.push_back(b);
    codes.push_back(count == static_cast<size_t>(3 * n)
                        ? parse_code(row.fields[2 * n + j], where + "code " + std::to_string(j + 1))
                        : implied_code(a, b));
  }
}

// Writes one result under its row number, which counts from 1 over the whole run. In JSON the
// separator comes before each element, so no comma is left hanging after the last one; only row 1
// goes without it, and the caller writes both brackets.
void add_result(Output& out, bool json, long long number, const Result& r) {
  if (json) {
    out.add(number == 1 ? "\n  {\"row\": " : ",\n  {\"row\": ");
    out.add(std::to_string(number));
    out.add(", \"value\": ");
    out.add_json_number(r.value);
    out.add(", \"error\": ");
    out.add_json_number(r.error);
    out.add(", \"status\": ");
    out.add_json_number(r.status);
    out.add(", \"meaning\": \"");
    // The text goes between the quotes as it is, so a meaning must not contain a quote or a
    // backslash.
    out.add(status_meaning(r.status));
    out.add("\"}");
  } else {
    out.add(std::to_string(number));
    out.add(',');
    out.add_number(r.value);
    out.add(',');
    out.add_number(r.error);
    out.add(',');
    out.add_number(r.status);
    out.add('\n');
  }
  out.record_done();
}

}  // namespace

// Options are checked and the solver's function is looked up before the reader and the output are
// set up, so a wrong command line is refused before any result is written. After that each slice
// is read, solved and written in turn.
int run_batch_command(const Words& words) {
  Options options(words, {{"--dim", "-n", true},      {"--corr", nullptr, true},
                          {"--nu", nullptr, true},    {"--delta", nullptr, true},
                          {"--method", nullptr, true}, {"--library", nullptr, true},
                          {"--maxpts", nullptr, true}, {"--abseps", nullptr, true},
                          {"--releps", nullptr, true}, {"--json", nullptr, false},
                          {"--output", "-o", true},   {"--mean", nullptr, true},
                          {"--cov", nullptr, true},   {"--seed", nullptr, true},
                          {"--error-rule", nullptr, true},
                          {"--threads", nullptr, true}, {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (options.positionals().size() > 1)
    bad_input("unexpected argument '" + echoed(options.positionals()[1]) + "'");
  if (!options.has("--dim")) bad_input("--dim (the dimension of every row) is required");
  // The lower bound of 1 also keeps the division that sets the slice length defined.
  int n = static_cast<int>(parse_whole(options.get("--dim"), "--dim", 1, kMaxDimension));
  const Method& method = find_method(options.get("--method", "lattice"));
  ReentrantSettings reentrant_settings = read_reentrant_settings(options, n);
  // The function pointer stays null when the reentrant solver is in use, so run_batch must not be
  // called in that case.
  BatchFunction function{&method, nullptr};
  if (!reentrant_settings.used) function = find_batch_function(method, options.get("--library", "mvt"));
  Settings settings = read_settings(options, method, n, false);

  // A valid row has 3n fields at most; add_row then decides whether the count fits.
  RowReader reader(options.positionals().empty() ? std::string() : options.positionals()[0],
                   static_cast<size_t>(3 * n), "batch");
  Output out(options.get("--output"));
  bool json = options.has("--json");
  // When standard error goes to a file or a pipe no bar is drawn, which keeps carriage returns out
  // of logs.
  bool show_progress = isatty(STDERR_FILENO) != 0;
  // For n = 10 this is 32768 / 10 = 3276 rows, or 32760 doubles in each array.
  int slice = static_cast<int>(kSliceValues / static_cast<size_t>(n));
  // Whether this pointer is set also selects the solver inside the loop.
  std::unique_ptr<ReentrantBatch> reentrant;
  if (reentrant_settings.used) {
    // Long slices keep every thread busy; libormid reports progress itself.
    reentrant = std::make_unique<ReentrantBatch>(method, settings, reentrant_settings);
  } else if (show_progress) {
    // For n = 10 the slice falls from 3276 rows to 200; a slice that is already shorter is kept.
    slice = std::min(slice, kProgressRows);
  }
  out.add(json ? "[" : "row,value,error,status\n");

  std::vector<double> lower, upper, codes;
  std::vector<Result> results;
  TextRow row;
  long long done = 0;
  // Remembers whether a bar was ever started, so that a short run does not draw one just to finish
  // it.
  bool drawn = false;
  for (bool more = true; more;) {
    lower.clear();
    upper.clear();
    codes.clear();
    int count = 0;
    // The count is tested first: asking the reader for a row when the slice is full would lose
    // that row.
    while (count < slice && (more = reader.next(row))) {
      add_row(row, n, lower, upper, codes);
      ++count;
    }
    // Reached when the input is empty or ended exactly at a slice boundary, where more was still
    // true. It also keeps the solvers from being called with no rows.
    if (count == 0) break;
    results.clear();
    if (reentrant) {
      // The callback refers to local variables, so it must not be kept beyond this pass of the
      // loop.
      std::function<void(long long)> progress;
      if (show_progress)
        progress = [&](long long slice_done) {
          // Here done still counts the rows before this slice, so the sum is the total for the
          // run. With 150 rows done before, the bar appears once 50 of this slice are finished.
          if (done + slice_done < kProgressRows) return;
          draw_progress(done + slice_done, reader, false);
          drawn = true;
        };
      reentrant->solve(done, count, lower, upper, codes, results, progress);
    } else {
      run_batch(function, settings, count, lower, upper, codes, results);
    }
    // Advancing done here numbers the rows on from one slice to the next, and relies on results
    // being in input order.
    for (const Result& r : results) add_result(out, json, ++done, r);
    // The other solver has no callback, so for it this is the only place where the bar moves.
    if (show_progress && done >= kProgressRows) {
      draw_progress(done, reader, false);
      drawn = true;
    }
  }
  if (drawn) draw_progress(done, reader, true);
  // Without rows the output is an empty array on one line; otherwise the bracket goes on a line of
  // its own after the last element.
  if (json) out.add(done == 0 ? "]\n" : "\n]\n");
  out.finish();
  return 0;
}

}  // namespace ormid_cli
