// Problems that need libormid, the reentrant library: a mean vector, a
// covariance matrix, a seed, several threads, or a quantile. Loaded by file
// name like the five libraries; without these options the program calls the
// five libraries exactly as before.
#ifndef ORMID_CLI_REENTRANT_H
#define ORMID_CLI_REENTRANT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/multivariate.h"
#include "cli/options.h"

namespace ormid_cli {

constexpr const char* kOrmidFile = "libormid.so";

struct ReentrantSettings {
  bool used = false;        // one of --mean, --cov, --seed, --threads given
  std::uint64_t seed = 0;   // 0: the five libraries' load-time state
  int threads = 0;          // batch threads; 0: every core
  std::vector<double> mean; // n values, or empty for 0
  std::vector<double> cov;  // n*n row-major, or empty: the correlations
  int error_rule = 0;       // ORMID_ERROR_RULE_HONEST (0) or _LIBRARY (1)
  bool maxpts_given = false;  // --maxpts given; otherwise libormid's default budget
};

// Reads --mean, --cov, --seed, --threads, --error-rule for an n-variable
// problem (--cov and --corr exclude each other; --library belongs to the
// five libraries).
ReentrantSettings read_reentrant_settings(const Options& options, int n);

// The option lines of --help.
extern const char* const kReentrantHelp;

// One rectangle through a fresh context of the seed.
Result solve_reentrant(const Method& method, const Settings& settings,
                       const ReentrantSettings& reentrant, const std::vector<double>& lower,
                       const std::vector<double>& upper, const std::vector<double>& codes);

// Batch rows, row-major like the five libraries' batch functions; row i is
// global row `first_row` + i, so slices give the results of one call.
// `progress` is told the rows of this call done so far.
class ReentrantBatch {
 public:
  ReentrantBatch(const Method& method, const Settings& settings, const ReentrantSettings& reentrant);
  ~ReentrantBatch();
  ReentrantBatch(const ReentrantBatch&) = delete;
  ReentrantBatch& operator=(const ReentrantBatch&) = delete;
  void solve(long long first_row, int rows, const std::vector<double>& lower,
             const std::vector<double>& upper, const std::vector<double>& codes,
             std::vector<Result>& results, const std::function<void(long long)>& progress);

 private:
  const Method& method_;
  const Settings& settings_;
  const ReentrantSettings& reentrant_;
  void* context_;
};

struct QuantileAnswer {
  double quantile, error, probability, probability_error, status;
};

// The equicoordinate quantile for probability p; tail 0 lower, 1 upper, 2 both.
QuantileAnswer solve_quantile(const Method& method, const Settings& settings,
                              const ReentrantSettings& reentrant, double p, int tail,
                              double tolerance);

}  // namespace ormid_cli

#endif
