/*
 * Turns the caller's problem and options structs into checked internal settings or an error code.
 * A struct's size is tested before its other fields are read, so a short struct is refused instead
 * of being read past its end. The budget check runs later, because it needs both the shared form
 * and the tolerances that come out of the options.
 */
#include "api/call_checks.h"

#include "mvt/subregion/basic_rule.h"

namespace ormid::api {

int read_options(const ormid_options* options, CallOptions& out) {
  ormid_options defaults;
  ormid_options_init(&defaults);
  if (!options) options = &defaults;
  if (!large_enough(options)) return ORMID_ERR_STRUCT_SIZE;
  // The negated comparisons also refuse NaN, which a plain abseps < 0 would let through.
  if (options->maxpts < 1 || !(options->abseps >= 0) || !(options->releps >= 0) ||
      options->threads < 0 || options->threads > kMaxThreads ||
      !(options->progress_interval > 0))
    return ORMID_ERR_OPTIONS;
  const int rule =
      holds(options, offsetof(ormid_options, error_rule) + sizeof(int))
          ? options->error_rule
          : ORMID_ERROR_RULE_HONEST;
  if (rule != ORMID_ERROR_RULE_HONEST && rule != ORMID_ERROR_RULE_LIBRARY)
    return ORMID_ERR_OPTIONS;
  out.tolerances.error_rule = rule;
  // maxevl is an int, so a maxpts of 3000000000 becomes 2147483647 instead of overflowing.
  out.tolerances.maxevl =
      options->maxpts > 2147483647 ? 2147483647 : static_cast<int>(options->maxpts);
  out.tolerances.abseps = options->abseps;
  out.tolerances.releps = options->releps;
  out.threads = options->threads;
  out.progress = options->progress;
  out.progress_user = options->progress_user;
  // The callback is for people watching: a millisecond is the finest step.
  out.progress_interval = options->progress_interval < 1e-3 ? 1e-3 : options->progress_interval;
  return ORMID_OK;
}

int check_budget(const SharedForm& form, const Tolerances& t) {
  // With n = 1 the integration dimension n - 1 would be 0, so there is no rule to pay for.
  if (form.method != ORMID_SUBREGION || form.n < 2) return ORMID_OK;
  return t.maxevl < subregion::rule_point_count(form.n - 1) ? ORMID_ERR_BUDGET : ORMID_OK;
}

int check_problem(const ormid_problem* problem) {
  if (!problem) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(problem)) return ORMID_ERR_STRUCT_SIZE;
  return ORMID_OK;
}

}  // namespace ormid::api
