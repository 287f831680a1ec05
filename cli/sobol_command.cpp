// ormid sobol: the first points of the Sobol sequence of libormid-sobol.
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/libraries.h"
#include "cli/numbers.h"
#include "cli/options.h"
#include "cli/output.h"

namespace ormid_cli {

namespace {

using SobolFunction = int (*)(double*, double*);

// The sequence holds 2^30 - 1 points.
constexpr long long kMaxPoints = 1073741823;

void print_help() {
  std::printf(
      "usage: ormid sobol [--dim D] [--count N] [--json]\n"
      "The first N points of the Sobol sequence in D dimensions (the first point is\n"
      "(0.5, ..., 0.5)), one point per line as CSV x1,...,xD.\n"
      "  -d, --dim D         dimensions, 1..6 (default 2)\n"
      "  -n, --count N       number of points, 0..%lld (default 8)\n"
      "  --json              JSON output (an array of points)\n"
      "%s"
      "  --lib-dir DIR       folder of the libraries (see ormid --help)\n",
      kMaxPoints, kOutputHelp);
}

}  // namespace

// Runs in a fixed order: help, argument checks, library lookup, then Output, so a bad argument or
// a missing library is met before Output is constructed.
int run_sobol(const Words& words) {
  Options options(words, {{"--dim", "-d", true},
                          {"--count", "-n", true},
                          {"--json", nullptr, false},
                          {"--output", "-o", true},
                          {"--help", "-h", false}});
  // Tested before the positionals, so --help wins over a stray argument.
  if (options.has("--help")) {
    print_help();
    return 0;
  }
  if (!options.positionals().empty())
    bad_input("unexpected argument '" + echoed(options.positionals().front()) + "'");
  int dim = static_cast<int>(parse_whole(options.get("--dim", "2"), "--dim", 1, 6));
  long long count = parse_whole(options.get("--count", "8"), "--count", 0, kMaxPoints);
  auto dllsobol = load_library(kSobolFile).function<SobolFunction>("dllsobol");

  Output out(options.get("--output"));
  double start = -1;
  // Six slots match the upper bound on --dim; raising that bound means growing this array too.
  double x[6] = {0, 0, 0, 0, 0, 0};
  dllsobol(&start, x);  // 1 when the tables were built before: restarted all the same
  bool json = options.has("--json");
  if (json) {
    out.add("[");
  } else {
    // With --dim 3 the header is x1,x2,x3; it is written even when the count is 0.
    for (int j = 0; j < dim; ++j) out.add((j == 0 ? "x" : ",x") + std::to_string(j + 1));
    out.add('\n');
  }
  for (long long i = 0; i < count; ++i) {
    // The library takes the dimension as a double by address, and n is set afresh for each point.
    double n = dim;
    dllsobol(&n, x);
    // The comma goes before every point but the first, so the array never ends in a trailing
    // comma.
    if (json) out.add(i == 0 ? "\n  [" : ",\n  [");
    for (int j = 0; j < dim; ++j) {
      if (j > 0) out.add(json ? ", " : ",");
      out.add_number(x[j]);
    }
    out.add(json ? ']' : '\n');
    out.record_done();
  }
  // With no points this closes the opening bracket on the same line, giving []; otherwise the
  // bracket gets its own line.
  if (json) out.add(count == 0 ? "]\n" : "\n]\n");
  out.finish();
  return 0;
}

}  // namespace ormid_cli
