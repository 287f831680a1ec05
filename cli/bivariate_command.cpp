// ormid bvn: bivariate normal or t rectangle probabilities through dllmvbvt.
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/libraries.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/rows.h"

namespace ormid_cli {

namespace {

using BivariateBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*);

void print_help() {
  std::printf(
      "usage: ormid bvn --lower L1,L2 --upper U1,U2 --corr R [options]\n"
      "       ormid bvn [options] [FILE|-]\n"
      "Bivariate normal (or, with --df, Student t) rectangle probabilities\n"
      "P(L1 <= X1 <= U1, L2 <= X2 <= U2) with correlation R. Without --lower and\n"
      "--upper, rows come from FILE or standard input, one per line:\n"
      "L1,L2,U1,U2,R or L1,L2,U1,U2,R,C1,C2 with infinity codes C1, C2 (without\n"
      "codes, infinite limits imply them). Output: CSV (row,value) or JSON.\n"
      "  --lower L1,L2       lower limits (one problem)\n"
      "  --upper U1,U2       upper limits\n"
      "  --corr R            correlation, in [-1, 1]\n"
      "  --infin C1,C2       infinity codes (default: implied by infinite limits)\n"
      "  --df DF, --nu DF    degrees of freedom, a whole number in 0..100000\n"
      "                      (default 0: normal)\n"
      "  --library L         mvt (default) or mvt2\n"
      "  --json              JSON output\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n"
      "Lines starting with # and blank lines are skipped, and so is a first line\n"
      "of column names; fields may be in double quotes. Rows are solved as they\n"
      "are read: only exit status 0 means a complete result.\n",
      kOutputHelp);
}

// Rows solved in one call at most; the rest streams.
constexpr size_t kSliceRows = 8192;

// Holds one column for each per-row input of dllmvbvt; the same index in every column belongs to
// the same row. Both methods touch all seven columns, so their lengths stay equal and the size of
// corr serves as the row count.
struct BivariateRows {
  std::vector<double> lower1, upper1, lower2, upper2, infi1, infi2, corr;
  void clear() {
    for (auto* column : {&lower1, &upper1, &lower2, &upper2, &infi1, &infi2, &corr})
      column->clear();
  }
  // The parameters follow the order of the input fields, both lower limits first, while the
  // members are paired by variable. All are doubles, so a swapped argument would compile without
  // complaint.
  void add(double l1, double l2, double u1, double u2, double r, double c1, double c2) {
    lower1.push_back(l1);
    lower2.push_back(l2);
    upper1.push_back(u1);
    upper2.push_back(u2);
    corr.push_back(r);
    infi1.push_back(c1);
    infi2.push_back(c2);
  }
};

// Returns r unchanged so that it can wrap a parse.
double checked_correlation(double r, const std::string& what) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused as well;
  // -1 and 1 themselves pass.
  if (!(std::fabs(r) <= 1)) bad_input(what + ": correlation " + format_number(r) + " is outside [-1, 1]");
  return r;
}

// Parses and checks the whole row before adding any of it. run_bvn depends on this: after a bad
// row it still solves what has been collected, so no half-filled row may be left in the columns.
void add_file_row(const TextRow& row, BivariateRows& rows) {
  std::string where = row_place(row);
  size_t count = row.fields.size();
  if (count != 5 && count != 7)
    bad_input(where + std::to_string(count) +
              " fields; a row needs L1,L2,U1,U2,R or L1,L2,U1,U2,R,C1,C2");
  double v[5];
  const char* names[5] = {"L1", "L2", "U1", "U2", "R"};
  // The names follow the field order, so a message points at the column that failed.
  for (int k = 0; k < 5; ++k) v[k] = parse_number(row.fields[k], where + names[k]);
  checked_correlation(v[4], where + "R");
  // Variable 1 has its limits in fields 0 and 2, variable 2 in fields 1 and 3, so an implied code
  // must take them in these pairs.
  double c1 = count == 7 ? parse_code(row.fields[5], where + "C1") : implied_code(v[0], v[2]);
  double c2 = count == 7 ? parse_code(row.fields[6], where + "C2") : implied_code(v[1], v[3]);
  rows.add(v[0], v[1], v[2], v[3], v[4], c1, c2);
}

// Solves `rows` and writes their values, numbered from `first`.
void solve_and_write(BivariateBatch dllmvbvt, double nu, BivariateRows& rows, long long first,
                     bool json, bool single, Output& out) {
  size_t total = rows.corr.size();
  // An empty slice is normal here: the input may be empty, end at a slice boundary or start a
  // slice with a bad row.
  if (total == 0) return;
  std::vector<double> value(total);
  // The library takes its row count through a pointer to double; a slice of at most 8192 rows is
  // represented exactly.
  double nrow = static_cast<double>(total);
  // The limits go in by variable, lower then upper, and the results land in value, which must
  // already have its full length. As every argument is a pointer to double, the compiler cannot
  // catch a wrong order.
  dllmvbvt(&nrow, &nu, rows.lower1.data(), rows.upper1.data(), rows.lower2.data(),
           rows.upper2.data(), rows.infi1.data(), rows.infi2.data(), rows.corr.data(),
           value.data());
  for (size_t i = 0; i < total; ++i) {
    long long number = first + static_cast<long long>(i);
    if (json) {
      // Row 1 opens the array without a comma. The test uses the number within the run, not the
      // index in the slice, so row 8193 at the start of the second slice still gets its comma.
      out.add(number == 1 ? "\n  {\"row\": " : ",\n  {\"row\": ");
      out.add(std::to_string(number));
      out.add(", \"value\": ");
      out.add_json_number(value[i]);
      out.add('}');
    } else {
      // A single problem prints its bare value; JSON keeps the row number in either case.
      if (!single) {
        out.add(std::to_string(number));
        out.add(',');
      }
      out.add_number(value[i]);
      out.add('\n');
    }
    out.record_done();
  }
}

}  // namespace

// Works in one of two ways: a single problem from the command line, or a stream of rows solved
// slice by slice. Both go through solve_and_write, and the library function is found before any
// row is read.
int run_bvn(const Words& words) {
  Options options(words, {{"--lower", nullptr, true},  {"--upper", nullptr, true},
                          {"--corr", nullptr, true},   {"--infin", nullptr, true},
                          {"--df", "--nu", true},     {"--library", nullptr, true},
                          {"--json", nullptr, false},  {"--output", "-o", true},
                          {"--help", "-h", false}});
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  std::string library = options.get("--library", "mvt");
  // With other names refused here, the choice of file below only has to tell two cases apart.
  if (library != "mvt" && library != "mvt2")
    bad_input("unknown library '" + echoed(library) + "' for bvn (mvt, mvt2)");
  double nu = static_cast<double>(
      parse_whole(options.get("--df", "0"), "--df", 0, kMaxDegreesOfFreedom));
  bool json = options.has("--json");
  const char* file = library == "mvt" ? kMvtFile : kMvt2File;
  auto dllmvbvt = load_library(file).function<BivariateBatch>("dllmvbvt");

  BivariateRows rows;
  // Either option alone selects the single problem, so a forgotten partner is not taken as a
  // request to read rows from standard input.
  bool single = options.has("--lower") || options.has("--upper");
  if (single) {
    if (!options.positionals().empty())
      bad_input("give either --lower/--upper or an input file, not both");
    std::vector<double> lower = parse_number_list(options.get("--lower"), "--lower");
    std::vector<double> upper = parse_number_list(options.get("--upper"), "--upper");
    if (lower.size() != 2) bad_input("--lower needs 2 limits, got " + std::to_string(lower.size()));
    if (upper.size() != 2) bad_input("--upper needs 2 limits, got " + std::to_string(upper.size()));
    if (!options.has("--corr")) bad_input("--corr (the correlation) is required");
    double r = checked_correlation(parse_number(options.get("--corr"), "--corr"), "--corr");
    // The codes come from the limits first; --infin then replaces both of them, never just one.
    double c1 = implied_code(lower[0], upper[0]), c2 = implied_code(lower[1], upper[1]);
    if (options.has("--infin")) {
      std::vector<std::string> fields = split_fields(options.get("--infin"));
      if (fields.size() != 2) bad_input("--infin needs 2 codes, got " + std::to_string(fields.size()));
      c1 = parse_code(fields[0], "--infin");
      c2 = parse_code(fields[1], "--infin");
    }
    rows.add(lower[0], lower[1], upper[0], upper[1], r, c1, c2);
    Output out(options.get("--output"));
    if (json) out.add("[");
    // CSV output for one problem has neither a heading nor a row number, hence !json as the single
    // flag.
    solve_and_write(dllmvbvt, nu, rows, 1, json, !json, out);
    if (json) out.add("\n]\n");
    out.finish();
    return 0;
  }

  // In a stream each row brings its own correlation and codes, so these options are refused
  // instead of being silently ignored.
  if (options.has("--corr") || options.has("--infin"))
    bad_input("--corr and --infin belong to a problem given with --lower and --upper");
  if (options.positionals().size() > 1)
    bad_input("unexpected argument '" + echoed(options.positionals()[1]) + "'");
  // Seven is the field count of the longer row form; add_file_row also accepts five.
  RowReader reader(options.positionals().empty() ? std::string() : options.positionals()[0], 7,
                   "bvn");
  Output out(options.get("--output"));
  out.add(json ? "[" : "row,value\n");
  TextRow row;
  long long done = 0;
  // Ends when the reader runs out or a row is refused. If the input stops exactly after 8192 rows,
  // one more pass finds nothing, solves nothing and leaves done as it is.
  for (bool more = true; more;) {
    rows.clear();
    // A bad row ends the run after the rows before it are solved and written.
    std::optional<BadInput> refusal;
    // Only BadInput is held back; any other exception leaves at once.
    try {
      while (rows.corr.size() < kSliceRows && (more = reader.next(row))) add_file_row(row, rows);
    } catch (const BadInput& bad) {
      // The message is copied because the caught object does not outlive the handler, while the
      // rows before it are still to be solved.
      refusal = bad;
      more = false;
    }
    // Runs after a refusal too, with the complete rows collected before the bad one.
    solve_and_write(dllmvbvt, nu, rows, done + 1, json, false, out);
    // Must follow the call above, which numbers its rows from done + 1, and come before the
    // columns are cleared for the next slice.
    done += static_cast<long long>(rows.corr.size());
    if (refusal) {
      // The throw below skips the closing bracket and finish(), so the results already computed
      // are written out here; with no rows done there is nothing to keep.
      if (done > 0) out.write_done();
      throw *refusal;
    }
  }
  if (json) out.add(done == 0 ? "]\n" : "\n]\n");
  out.finish();
  return 0;
}

}  // namespace ormid_cli
