// What the multivariate subcommands share: the integration methods and the
// library export that answers each, the correlation matrix, limits with
// their infinity codes, and one call of a batch function.
#ifndef ORMID_CLI_MULTIVARIATE_H
#define ORMID_CLI_MULTIVARIATE_H

#include <string>
#include <vector>

#include "cli/options.h"

namespace ormid_cli {

struct Method {
  const char* name;
  const char* mvt_export;   // name in libormid-mvt
  const char* mvt1_export;  // name in libormid-mvt1, nullptr when absent
  const char* mvt2_export;  // name in libormid-mvt2, nullptr when absent
  bool lattice;             // takes non-centralities and the normal case
  int reentrant_method;     // its code in libormid
  bool normal = lattice;    // takes the normal case (tilted: without non-centralities)
};

// A method only libormid has (no export of the five libraries).
inline bool reentrant_only(const Method& method) { return method.mvt_export == nullptr; }

// The name of a libormid method code ("tilted" for 5); "" for others.
const char* method_name(int code);

// The method called `name` (lattice, crude, korobov, subregion, spherical,
// tilted, auto).
const Method& find_method(const std::string& name);

// The batch function of `method` in the library named by --library (mvt,
// mvt1 or mvt2), loaded.
struct BatchFunction {
  const Method* method;
  void* address;
};
BatchFunction find_batch_function(const Method& method, const std::string& library);

// No method takes more variables; larger problems are refused before any
// correlation storage is made for them.
constexpr int kMaxDimension = 100;

// The infinity code that the limits imply: -1 both infinite, 0 only the
// upper limit finite, 1 only the lower limit finite, 2 both finite.
double implied_code(double lower, double upper);

// Degrees of freedom above this are refused: the t methods refuse them too
// (status 2), and the bivariate t series would run for minutes.
constexpr long long kMaxDegreesOfFreedom = 100000;

// Packed strictly-lower correlations of an n-variable problem from --corr:
// n(n-1)/2 packed values or an n by n matrix (symmetric, unit diagonal
// within 1e-12), row by row; --corr absent: independent variables. Entries
// must lie in [-1, 1]; any other count (an empty --corr too) is refused.
std::vector<double> packed_correlations(const Options& options, int n);

// Shared settings of a multivariate call.
struct Settings {
  int n = 0;
  double nu = 0;
  std::vector<double> corr;
  std::vector<double> delta;
  double maxpts = 0;
  double abseps = 0;
  double releps = 0;
};

// Reads --corr, --nu, --delta, --maxpts, --abseps, --releps of an
// n-variable problem for `method`. `nu_required`: a Student t problem.
Settings read_settings(const Options& options, const Method& method, int n, bool nu_required);

struct Result {
  double value;
  double error;
  double status;
  int method = -1;  // the libormid method that answered, -1 when not known
};

// Solves `rows` problems (lower, upper, codes row-major, n per row) with one
// call of the batch function.
void run_batch(const BatchFunction& function, const Settings& settings, int rows,
               std::vector<double>& lower, std::vector<double>& upper,
               std::vector<double>& codes, std::vector<Result>& results);

// What a status code says.
const char* status_meaning(double status);

// The help text shared by mvn, mvt and batch.
extern const char* const kSettingsHelp;

// The table of status values, for the help of mvn, mvt and batch.
extern const char* const kStatusHelp;

}  // namespace ormid_cli

#endif
