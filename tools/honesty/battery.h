// A coverage battery for the error estimates of the randomized methods:
// problems with independent reference values (one_factor_reference.h), each
// solved under the libraries' stopping rule and under the honest one, on a
// generator stream of its own, and the outcomes tallied per method.
#ifndef ORMID_TOOLS_HONESTY_BATTERY_H
#define ORMID_TOOLS_HONESTY_BATTERY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "one_factor_reference.h"

namespace ormid::honesty {

enum class Method { kLatticeNormal, kLatticeT, kCrude, kKorobov, kSubregion, kSpherical };
enum class Rule { kLibrary, kHonest };

const char* method_name(Method m);

struct Case {
  OneFactorProblem problem;
  double reference = 0;
  double abseps = 1e-3;
  double releps = 0;
  int maxevl = 1000000;
};

struct Outcome {
  double value = 0, error = 0;
  int status = 0;
  double seconds = 0;
};

// One case by one method under one rule, the generator on stream `stream`.
Outcome solve_case(Method m, Rule r, const Case& c, uint64_t stream);

// Random cases a method can take (dimensions, degrees of freedom), with
// their references: `count` of them from `seed`. `largest_n` bounds the
// dimension; abseps 0 draws 1e-3 or 1e-5 for each case. The references are
// computed on `threads` threads.
std::vector<Case> random_cases(Method m, int count, uint64_t seed, int largest_n,
                               double abseps = 0, int threads = 4);

// The trivariate orthant of correlations 1/2 below -0.842296 (P = 0.05),
// abseps 5e-5, `count` times.
std::vector<Case> trivariate_cases(int count);

struct Tally {
  int rows = 0;
  int met = 0;              // status 0
  int met_within = 0;       // status 0 and |value - reference| <= error
  int met_beyond_twice = 0; // status 0 and beyond twice the error
  int met_above_tolerance = 0;  // status 0 with an error above the tolerance
  double worst_ratio = 0;   // largest |value - reference| / error at status 0
  int unmet = 0;            // status 1
  int unmet_covered = 0;
  std::vector<double> seconds;
};

// Every case under the rule, on `threads` threads; case k uses stream
// first_stream + k.
Tally run_cases(Method m, Rule r, const std::vector<Case>& cases, uint64_t first_stream,
                int threads, std::vector<Outcome>* outcomes = nullptr);

// The tally of outcomes against their cases' references.
Tally tally_of(const std::vector<Case>& cases, const std::vector<Outcome>& outcomes);

// Both rules on every case, the two runs of a case one after the other on
// the same thread (so that their times compare under the same load).
void run_both_rules(Method m, const std::vector<Case>& cases, uint64_t first_stream, int threads,
                    std::vector<Outcome>* library, std::vector<Outcome>* honest);

std::string tally_line(const char* label, const Tally& t);

}  // namespace ormid::honesty

#endif
