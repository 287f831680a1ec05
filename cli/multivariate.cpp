/*
 * Turns the options of a multivariate command into one call of a library's batch export and its
 * output arrays into results. find_method picks a row of the method table, find_batch_function
 * resolves that row to a loaded address, and read_settings checks the numbers against the same
 * method. run_batch then casts the address to the signature that the method's lattice flag
 * selects, so the flag and the export name in a table row must agree.
 */
#include "cli/multivariate.h"

#include <cmath>

#include "cli/bad_input.h"
#include "cli/libraries.h"
#include "cli/numbers.h"

namespace ormid_cli {

namespace {

// The export names are looked up exactly as written, leading underscore included. A nullptr marks
// a library without that method. The last member, normal, is left out of each row and so takes its
// default, the value of lattice.
constexpr Method kMethods[] = {
    {"lattice", "dllqrsvnmvt", nullptr, "dllqrsvnmvt", true, 0},
    {"crude", "dllranmvt", "_dllranmvt", nullptr, false, 1},
    {"korobov", "dllkromvt", "_dllkromvt", nullptr, false, 2},
    {"subregion", "dllsadmvt", "_dllsadmvt", nullptr, false, 3},
    {"spherical", "dllsphmvt", "_dllsphmvt", nullptr, false, 4},
};

using ClassicBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*);
using LatticeBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*);

// Above this a correlation is taken as different from its mirror or from 1.
constexpr double kMatrixTolerance = 1e-12;

}  // namespace

// The match is exact, case included. The reference points into the static table, so a caller may
// keep its address for the whole run.
const Method& find_method(const std::string& name) {
  for (const Method& method : kMethods)
    if (name == method.name) return method;
  bad_input("unknown method '" + echoed(name) + "' (lattice, crude, korobov, subregion, spherical)");
}

BatchFunction find_batch_function(const Method& method, const std::string& library) {
  const char* name = nullptr;
  const char* file = nullptr;
  if (library == "mvt") {
    name = method.mvt_export;
    file = kMvtFile;
  } else if (library == "mvt1") {
    name = method.mvt1_export;
    file = kMvt1File;
  } else if (library == "mvt2") {
    name = method.mvt2_export;
    file = kMvt2File;
  } else {
    bad_input("unknown library '" + echoed(library) + "' (mvt, mvt1, mvt2)");
  }
  // Tested before load_library, so a pair such as lattice with mvt1 is refused without looking for
  // the library file. The result keeps a pointer to the caller's Method, which must outlive it.
  if (name == nullptr)
    bad_input(std::string("libormid-") + library + " has no " + method.name + " method");
  return BatchFunction{&method, load_library(file).symbol(name)};
}

// Only -inf below and inf above count as a missing limit; an infinity of the other sign is treated
// as a given limit. For example, (-inf, 1.5) gives 0, (0, inf) gives 1 and (-1, 1) gives 2.
double implied_code(double lower, double upper) {
  bool lower_finite = !(std::isinf(lower) && lower < 0);
  bool upper_finite = !(std::isinf(upper) && upper > 0);
  if (lower_finite && upper_finite) return 2;
  if (lower_finite) return 1;
  if (upper_finite) return 0;
  return -1;
}

// The number of values alone tells the two forms apart. For n = 3 that is 3 packed or 9 full, and
// for n of at least 1 the two counts never coincide.
std::vector<double> packed_correlations(const Options& options, int n) {
  size_t packed_count = static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2;
  size_t full_count = static_cast<size_t>(n) * static_cast<size_t>(n);
  if (!options.has("--corr")) return std::vector<double>(packed_count, 0.0);
  std::vector<double> given = parse_number_list(options.get("--corr"), "--corr");
  if (given.size() != packed_count && given.size() != full_count)
    bad_input("--corr: " + std::to_string(n) + " variables need " + std::to_string(packed_count) +
              " packed or " + std::to_string(full_count) + " full-matrix correlations, got " +
              std::to_string(given.size()) + " (leave --corr out for independent variables)");
  auto check_range = [](double r) {
    // Written as a negated comparison so that not-a-number, which fails every comparison, would be
    // refused too.
    if (!(std::fabs(r) <= 1))
      bad_input("--corr: correlation " + format_number(r) + " is outside [-1, 1]");
  };
  if (given.size() == packed_count) {
    for (double r : given) check_range(r);
    return given;
  }
  // A full matrix: its diagonal is recognised with the tolerance first, so
  // that 1 + 2e-16 from a covariance-to-correlation division is accepted.
  std::vector<double> packed;
  for (int i = 0; i < n; ++i) {
    // The tolerance applies to the diagonal only: an off-diagonal entry just above 1 still fails
    // check_range below.
    if (!(std::fabs(given[i * n + i] - 1) <= kMatrixTolerance))
      bad_input("--corr: the diagonal of the correlation matrix must be 1");
    for (int j = 0; j < i; ++j) {
      check_range(given[i * n + j]);
      check_range(given[j * n + i]);
      if (std::fabs(given[i * n + j] - given[j * n + i]) > kMatrixTolerance)
        bad_input("--corr: the correlation matrix is not symmetric");
      // Keeps the entry below the diagonal; its mirror serves only for the symmetry test. Going
      // through j < i in each row gives the packed order r21, r31, r32.
      packed.push_back(given[i * n + j]);
    }
  }
  return packed;
}

// The order matters: nu must be settled before the test of the method, and delta gets its n zeros
// before a given list is measured against it.
Settings read_settings(const Options& options, const Method& method, int n, bool nu_required) {
  Settings settings;
  settings.n = n;
  settings.corr = packed_correlations(options, n);
  if (options.has("--nu")) {
    // A Student t problem needs at least 1. Otherwise 0 is accepted as well, the same value nu has
    // when --nu is absent, and it means the normal case.
    settings.nu = static_cast<double>(
        parse_whole(options.get("--nu"), "--nu", nu_required ? 1 : 0, kMaxDegreesOfFreedom));
  } else if (nu_required) {
    bad_input("--nu (degrees of freedom) is required");
  }
  // This also catches a missing --nu where it is not required, since nu is then still 0.
  if (!method.lattice && settings.nu < 1)
    bad_input(std::string("the ") + method.name +
              " method computes Student t probabilities only: give --nu of at least 1, or use "
              "the lattice method");
  // The lattice export receives a delta array on each call, so without --delta it gets n zeros,
  // the central case.
  settings.delta.assign(static_cast<size_t>(settings.n), 0.0);
  if (options.has("--delta")) {
    if (!method.lattice) bad_input("--delta (non-centrality) needs the lattice method");
    std::vector<double> delta = parse_number_list(options.get("--delta"), "--delta");
    if (delta.size() != settings.delta.size())
      bad_input("--delta: " + std::to_string(settings.n) + " non-centralities needed, got " +
                std::to_string(delta.size()));
    for (double d : delta)
      if (std::isinf(d)) bad_input("--delta: non-centralities must be finite");
    settings.delta = delta;
  }
  // Parsed as a whole number but stored as a double, because the exports take each argument as a
  // pointer to double. Every whole number in this range is exact in a double.
  settings.maxpts =
      static_cast<double>(parse_whole(options.get("--maxpts", "100000"), "--maxpts", 1, 2147483647));
  settings.abseps = parse_number(options.get("--abseps", "1e-4"), "--abseps");
  settings.releps = parse_number(options.get("--releps", "0"), "--releps");
  // Zero passes, so either tolerance can be switched off; the default releps is 0.
  if (!(settings.abseps >= 0) || !(settings.releps >= 0))
    bad_input("tolerances must not be negative");
  return settings;
}

// The caller must supply rows * n entries in each of lower, upper and codes, since no size is
// checked here. Results are appended in row order without clearing the vector, so several calls
// can collect into one list.
void run_batch(const BatchFunction& function, const Settings& settings, int rows,
               std::vector<double>& lower, std::vector<double>& upper,
               std::vector<double>& codes, std::vector<Result>& results) {
  // The exports take pointers to non-const double even for scalars, so the settings are copied
  // into locals whose addresses can be passed.
  double nrow = rows;
  double n = settings.n;
  double nu = settings.nu;
  // Never hand out an empty array: one spare element keeps every address valid.
  std::vector<double> corr = settings.corr;
  corr.push_back(0);
  std::vector<double> delta = settings.delta;
  delta.push_back(0);
  double maxpts = settings.maxpts;
  double abseps = settings.abseps;
  double releps = settings.releps;
  std::vector<double> error(static_cast<size_t>(rows) + 1), value(error.size()),
      status(error.size());
  // The two signatures differ by the delta pointer after corr. Calling through the wrong one would
  // shift every later argument by one place, outputs included.
  if (function.method->lattice) {
    reinterpret_cast<LatticeBatch>(function.address)(
        &nrow, &n, &nu, lower.data(), upper.data(), codes.data(), corr.data(), delta.data(),
        &maxpts, &abseps, &releps, error.data(), value.data(), status.data());
  } else {
    reinterpret_cast<ClassicBatch>(function.address)(
        &nrow, &n, &nu, lower.data(), upper.data(), codes.data(), corr.data(), &maxpts, &abseps,
        &releps, error.data(), value.data(), status.data());
  }
  // The loop stops at rows, so the spare last element of the output arrays never becomes a result.
  // The method member keeps its default of -1.
  for (int i = 0; i < rows; ++i) results.push_back(Result{value[i], error[i], status[i]});
}

// The status arrives as a double, and the codes are small whole numbers that it holds exactly, so
// == is reliable. Any other value, not-a-number included, falls through to the last line.
const char* status_meaning(double status) {
  if (status == 0) return "tolerance met";
  if (status == 1) return "budget spent before the tolerance was met";
  if (status == 2) return "dimension or degrees of freedom outside the method's range";
  if (status == 3) return "correlation matrix not positive semidefinite";
  if (status == 4) return "not computed (the batch was cancelled)";
  if (status == 5) return "invalid row";
  return "unknown status";
}

// Repeats the codes of status_meaning in longer words; a new code has to be added in both places.
// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack.
const char* const kStatusHelp =
    "Status of a result:\n"
    "  0  tolerance met: the error estimate is within the tolerance\n"
    "  1  budget spent before the tolerance was met: the value and error are the\n"
    "     best estimate so far (raise --maxpts or loosen the tolerance)\n"
    "  2  dimension or degrees of freedom outside the method's range: value 0,\n"
    "     error 1, no answer\n"
    "  3  correlation matrix not positive semidefinite: value 0, error 1, no answer\n"
    "  4  (libormid) not computed: the batch was cancelled before the row\n"
    "  5  (libormid) invalid row\n"
    "The five libraries' error is an estimate (several standard errors of the\n"
    "randomized methods), not a bound. On the libormid path the honest error\n"
    "rule (default; --error-rule) gives status 0 only when the error, which\n"
    "covers the actual error, meets the tolerance.\n";

// The defaults and ranges here are plain text, not built from the code. A change to the fallbacks
// in read_settings, to kMaxDegreesOfFreedom or to the method table must be repeated here by hand.
const char* const kSettingsHelp =
    "  --corr R,...        correlations: n(n-1)/2 packed values (the strictly lower\n"
    "                      triangle row by row: r21,r31,r32,...) or the full n*n\n"
    "                      matrix row by row; default: independent variables\n"
    "  --method M          lattice (default), crude, korobov, subregion, spherical\n"
    "  --library L         mvt (default), mvt1 (classic methods) or mvt2 (lattice)\n"
    "  --delta D,...       non-centralities, one per variable (lattice only)\n"
    "  --maxpts N          evaluation budget (default 100000; spherical: directions)\n"
    "  --abseps E          absolute error tolerance (default 1e-4)\n"
    "  --releps E          relative error tolerance (default 0)\n"
    "Limits may be inf or -inf; numbers are decimal. Classic methods (crude,\n"
    "korobov, subregion, spherical) compute Student t probabilities only;\n"
    "dimensions: lattice 1..100, crude, korobov, subregion 1..20, spherical\n"
    "1..50; degrees of freedom: 1..100000 (lattice: 0..100000, 0 the normal).\n";

}  // namespace ormid_cli
