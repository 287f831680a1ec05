/*
 * Carries calculations to libormid, whose functions are looked up at run time. The command line
 * first becomes a ReentrantSettings, whose used flag tells a caller with a choice whether this
 * path is needed. describe() then turns it and the general Settings into the library's problem and
 * options structs, which borrow the callers' vectors. Solving also takes a context made from the
 * seed: the single calls own one each, while ReentrantBatch keeps one across its blocks. A failing
 * library call ends in bad_input() through check(), whereas the status of a result is handed back
 * as data.
 */
#include "cli/reentrant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/bad_input.h"
#include "cli/libraries.h"
#include "cli/numbers.h"
#include "include/ormid/ormid.h"

namespace ormid_cli {

namespace {

// The exports of libormid the program calls, looked up once.
struct Exports {
  // The types are taken from the declarations in ormid.h. decltype does not evaluate its operand,
  // so naming a function here does not make the program link against the library.
  decltype(&ormid_strerror) strerror_of;
  decltype(&ormid_context_create) context_create;
  decltype(&ormid_context_free) context_free;
  decltype(&ormid_problem_init) problem_init;
  decltype(&ormid_options_init) options_init;
  decltype(&ormid_result_init) result_init;
  decltype(&ormid_probability) probability;
  decltype(&ormid_batch_init) batch_init;
  decltype(&ormid_probability_batch) probability_batch;
  decltype(&ormid_quantile_result_init) quantile_result_init;
  decltype(&ormid_quantile) quantile;
  decltype(&ormid_log_result_init) log_result_init;
  decltype(&ormid_log_probability) log_probability;
  decltype(&ormid_log_batch_init) log_batch_init;
  decltype(&ormid_log_probability_batch) log_probability_batch;
};

// The library is loaded on the first call, so a run that never gets here does not need it.
// Initialization of a local static happens once, even with several threads, and later calls return
// the same table.
const Exports& exports() {
  static const Exports loaded = [] {
    const Library& library = load_library(kOrmidFile);
    // The compiler cannot compare a name string with the type beside it, so each string must name
    // the function its field was declared from. A new export needs both a field and a line here.
    Exports e;
    e.strerror_of = library.function<decltype(e.strerror_of)>("ormid_strerror");
    e.context_create = library.function<decltype(e.context_create)>("ormid_context_create");
    e.context_free = library.function<decltype(e.context_free)>("ormid_context_free");
    e.problem_init = library.function<decltype(e.problem_init)>("ormid_problem_init");
    e.options_init = library.function<decltype(e.options_init)>("ormid_options_init");
    e.result_init = library.function<decltype(e.result_init)>("ormid_result_init");
    e.probability = library.function<decltype(e.probability)>("ormid_probability");
    e.batch_init = library.function<decltype(e.batch_init)>("ormid_batch_init");
    e.probability_batch = library.function<decltype(e.probability_batch)>("ormid_probability_batch");
    e.quantile_result_init =
        library.function<decltype(e.quantile_result_init)>("ormid_quantile_result_init");
    e.quantile = library.function<decltype(e.quantile)>("ormid_quantile");
    e.log_result_init = library.function<decltype(e.log_result_init)>("ormid_log_result_init");
    e.log_probability = library.function<decltype(e.log_probability)>("ormid_log_probability");
    e.log_batch_init = library.function<decltype(e.log_batch_init)>("ormid_log_batch_init");
    e.log_probability_batch =
        library.function<decltype(e.log_probability_batch)>("ormid_log_probability_batch");
    return e;
  }();
  return loaded;
}

// Takes the return code of a library call, not the status inside a result. Any code other than
// ORMID_OK becomes a refusal with the library's own text.
void check(int code) {
  if (code != ORMID_OK) bad_input(std::string("libormid: ") + exports().strerror_of(code));
}

// Accepts plain decimal digits only. A sign has to be refused here because strtoull would take
// "-1" and wrap it to the largest value.
std::uint64_t parse_seed(const std::string& text) {
  // The largest 64-bit value has 20 digits, so longer text is refused at once, even when it is
  // padded with leading zeros.
  bool digits = !text.empty() && text.size() <= 20;
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good seed. 99999999999999999999 has 20 digits, passes the digit test and is
  // caught by ERANGE.
  errno = 0;
  unsigned long long seed = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
  if (!digits || errno == ERANGE)
    bad_input("--seed: '" + echoed(text) + "' is not a whole number in 0..18446744073709551615");
  return seed;
}

// The parts of a problem every call shares; the arrays stay in the caller.
struct ProblemArrays {
  // Holds raw pointers into vectors owned elsewhere; those vectors must outlive the library call
  // and must not be resized before it.
  ormid_problem problem;
  ormid_options options;
  std::vector<int> codes;
};

// Fills in what the single, batch and quantile calls have in common. Limits are not set here:
// solve_reentrant() adds them to the problem, a batch carries them in its own struct, and a
// quantile has none.
void describe(const Method& method, const Settings& settings, const ReentrantSettings& reentrant,
              ProblemArrays& arrays) {
  const Exports& e = exports();
  // The init calls come first, since they would overwrite fields set earlier; a field not assigned
  // below keeps the library's default.
  e.problem_init(&arrays.problem);
  e.options_init(&arrays.options);
  ormid_problem& p = arrays.problem;
  p.dimension = settings.n;
  p.method = method.reentrant_method;
  // An empty vector is passed as a null pointer, which marks the option as not given; data() of an
  // empty vector need not be null.
  p.mean = reentrant.mean.empty() ? nullptr : reentrant.mean.data();
  p.covariance = reentrant.cov.empty() ? nullptr : reentrant.cov.data();
  p.correlation = settings.corr.empty() ? nullptr : settings.corr.data();
  // delta is handed over only for methods marked as lattice; others get null.
  p.noncentrality = method.lattice ? settings.delta.data() : nullptr;
  p.df = settings.nu;
  ormid_options& o = arrays.options;
  // Without --maxpts the budget from options_init() stays in force, and settings.maxpts is not
  // used.
  if (reentrant.maxpts_given) o.maxpts = static_cast<std::int64_t>(settings.maxpts);
  o.abseps = settings.abseps;
  o.releps = settings.releps;
  o.threads = reentrant.threads;
  o.error_rule = reentrant.error_rule;
}

// The command line code keeps infinity codes as doubles, while the library wants int. The codes
// are small whole numbers, -1 to 2, so the cast loses nothing.
std::vector<int> integer_codes(const std::vector<double>& codes) {
  std::vector<int> out;
  for (double c : codes) out.push_back(static_cast<int>(c));
  return out;
}

// Returns a context that the caller must free, through ContextOwner or the destructor of
// ReentrantBatch.
ormid_context* new_context(std::uint64_t seed) {
  int code = ORMID_OK;
  ormid_context* context = exports().context_create(seed, &code);
  // A null context with an OK code would slip through check() and be used later, so it is turned
  // into the out-of-memory error. If the library did set an error code, that one is reported.
  check(context == nullptr && code == ORMID_OK ? ORMID_ERR_NO_MEMORY : code);
  return context;
}

// The fields the probability and the log-probability batch share: the
// rows' limits, codes and statuses.
template <class Batch>
void point_at_rows(Batch& b, int rows, long long first_row, const std::vector<double>& lower,
                   const std::vector<double>& upper, const std::vector<int>& infinity,
                   std::vector<int>& status) {
  // The struct only points at the vectors, so the infinity and status vectors must live until the
  // batch call has returned.
  b.rows = rows;
  // Position of the block's first row in the whole input, so that a block starting at row 1000 is
  // not numbered from 0 again.
  b.row_offset = first_row;
  b.lower = lower.data();
  b.upper = upper.data();
  b.infinity = infinity.data();
  b.status = status.data();
}

// Frees the context when the scope is left, including an early return such as the one in the log
// branch. It must not be copied, or the context would be freed twice.
struct ContextOwner {
  ormid_context* context;
  ~ContextOwner() { exports().context_free(context); }
};

}  // namespace

// Collects the options that only libormid understands and decides whether it is needed. Lists are
// checked against n here because the library receives bare pointers without lengths.
ReentrantSettings read_reentrant_settings(const Options& options, int n, const Method& method) {
  ReentrantSettings r;
  r.log = options.has("--log");
  // One of these is enough. --maxpts is not among them: it changes the budget but does not move
  // the problem to libormid.
  r.used = options.has("--mean") || options.has("--cov") || options.has("--seed") ||
           options.has("--threads") || options.has("--error-rule") || has_fractional_df(options) ||
           r.log || reentrant_only(method);
  // Recorded before the early return, because quantiles use libormid even when used is false and
  // describe() still has to know whether a budget was given.
  r.maxpts_given = options.has("--maxpts");
  if (options.has("--error-rule")) {
    const std::string rule = options.get("--error-rule");
    if (rule == "honest")
      r.error_rule = ORMID_ERROR_RULE_HONEST;
    else if (rule == "library")
      r.error_rule = ORMID_ERROR_RULE_LIBRARY;
    else
      bad_input("--error-rule: '" + echoed(rule) + "' is not honest or library");
  }
  // The options read below all set used, so nothing given is lost by returning here; mean and cov
  // stay empty and the other fields keep their defaults.
  if (!r.used) return r;
  // The user named one library while another option requires a different one; refusing avoids
  // silently ignoring --library.
  if (options.has("--library"))
    bad_input("--library chooses one of the five libraries; --mean, --cov, --seed, "
              "--threads, --error-rule, --log, fractional --df and the methods tilted and "
              "auto use libormid");
  if (options.has("--mean")) {
    r.mean = parse_number_list(options.get("--mean"), "--mean");
    if (r.mean.size() != static_cast<size_t>(n))
      bad_input("--mean: " + std::to_string(n) + " means needed, got " + std::to_string(r.mean.size()));
    for (double m : r.mean)
      if (std::isinf(m)) bad_input("--mean: means must be finite");
  }
  if (options.has("--cov")) {
    // Both would describe the dependence between the variables, so neither is given precedence.
    if (options.has("--corr")) bad_input("give --corr or --cov, not both");
    r.cov = parse_number_list(options.get("--cov"), "--cov");
    // The full matrix is expected, not a triangle: 3 variables need 9 values, where the 3
    // correlations below the diagonal would be refused.
    if (r.cov.size() != static_cast<size_t>(n) * static_cast<size_t>(n))
      bad_input("--cov: " + std::to_string(n) + " variables need the full " + std::to_string(n) +
                "x" + std::to_string(n) + " matrix, " + std::to_string(n * n) + " values, got " +
                std::to_string(r.cov.size()));
  }
  if (options.has("--seed")) r.seed = parse_seed(options.get("--seed"));
  // 0 is a valid request and means every core, so it cannot double as an error value.
  if (options.has("--threads"))
    r.threads = static_cast<int>(parse_whole(options.get("--threads"), "--threads", 0, 1024));
  return r;
}

const char* const kReentrantHelp =
    "  --mean M,...        n means (default 0); the limits are on the scale of X\n"
    "  --cov C,...         the full n*n covariance (scale) matrix, row by row, in\n"
    "                      place of --corr\n"
    "  --seed S            seed of the random streams, 0..2^64-1 (default 0). With\n"
    "                      seed 0 the first row (mvn, mvt: the one rectangle) gets\n"
    "                      the numbers of a fresh process without these options; later\n"
    "                      rows of a batch get streams of their own, so they differ\n"
    "                      from a run without these options\n"
    "  --threads T         batch threads (0: every core; results do not depend on it)\n"
    "  --error-rule R      honest (default): status 0 only when the error meets the\n"
    "                      tolerance, errors that cover the actual error at their\n"
    "                      stated rate; library: the five libraries' own estimates\n"
    "With any of --mean, --cov, --seed, --threads, --error-rule the problem goes to\n"
    "libormid, the reentrant library (budget default 1000000): a dimension, degrees\n"
    "of freedom or matrix a method cannot take is refused (status 2 of the program)\n"
    "instead of answered with status 2 or 3.\n";

// Solves one rectangle with a context of its own. The local infinity vector and the caller's
// limits are only pointed at, so they have to stay unchanged until the library call returns.
Result solve_reentrant(const Method& method, const Settings& settings,
                       const ReentrantSettings& reentrant, const std::vector<double>& lower,
                       const std::vector<double>& upper, const std::vector<double>& codes) {
  ProblemArrays arrays;
  describe(method, settings, reentrant, arrays);
  std::vector<int> infinity = integer_codes(codes);
  arrays.problem.lower = lower.data();
  arrays.problem.upper = upper.data();
  arrays.problem.infinity = infinity.data();
  ContextOwner owner{new_context(reentrant.seed)};
  // With --log the logarithm and its error are returned in the ordinary value and error fields of
  // Result, so the caller has to know which scale it asked for.
  if (reentrant.log) {
    ormid_log_result result;
    exports().log_result_init(&result);
    check(exports().log_probability(owner.context, &arrays.problem, &arrays.options, &result));
    return Result{result.log_value, result.log_error, static_cast<double>(result.status),
                  result.method};
  }
  ormid_result result;
  exports().result_init(&result);
  check(exports().probability(owner.context, &arrays.problem, &arrays.options, &result));
  return Result{result.value, result.error, static_cast<double>(result.status), result.method};
}

// The context is created once from the seed and reused by each solve(); rows of different blocks
// are told apart by first_row, not by new contexts.
ReentrantBatch::ReentrantBatch(const Method& method, const Settings& settings,
                               const ReentrantSettings& reentrant)
    : method_(method), settings_(settings), reentrant_(reentrant),
      context_(new_context(reentrant.seed)) {}

ReentrantBatch::~ReentrantBatch() { exports().context_free(static_cast<ormid_context*>(context_)); }

// Solves one block of rows and appends one Result per row in input order; what results already
// holds is kept. A failing library call stops at check(), before anything is appended.
void ReentrantBatch::solve(long long first_row, int rows, const std::vector<double>& lower,
                           const std::vector<double>& upper, const std::vector<double>& codes,
                           std::vector<Result>& results,
                           const std::function<void(long long)>& progress) {
  ProblemArrays arrays;
  describe(method_, settings_, reentrant_, arrays);
  std::vector<int> infinity = integer_codes(codes);
  // The extra element means that data() points at real storage even for a block of 0 rows. The
  // loop at the end reads only the first rows elements.
  std::vector<double> value(static_cast<size_t>(rows) + 1), error(value.size());
  // Only the log batch is given the method array, so after a plain batch each method is still -1.
  std::vector<int> status(value.size()), method(value.size(), -1);
  ormid_batch batch;
  exports().batch_init(&batch);
  point_at_rows(batch, rows, first_row, lower, upper, infinity, status);
  batch.value = value.data();
  batch.error = error.data();
  // Both structs are prepared over the same output vectors, but only one is passed to the library,
  // so the copying loop at the end serves both scales.
  ormid_log_batch log_batch;
  exports().log_batch_init(&log_batch);
  point_at_rows(log_batch, rows, first_row, lower, upper, infinity, status);
  log_batch.log_value = value.data();
  log_batch.log_error = error.data();
  log_batch.method = method.data();
  // An empty std::function would throw when called, so without one the callback is left as
  // options_init() set it.
  if (progress) {
    // The lambda captures nothing, which lets it convert to a plain function pointer; the
    // std::function travels through the user pointer instead.
    arrays.options.progress = [](void* user, std::int64_t done, std::int64_t) {
      (*static_cast<const std::function<void(long long)>*>(user))(static_cast<long long>(done));
      return 0;
    };
    // The user field is not const, hence the cast; the lambda restores the const before calling.
    // progress is a reference to the caller's object, which lives through the batch call.
    arrays.options.progress_user = const_cast<std::function<void(long long)>*>(&progress);
    arrays.options.progress_interval = 0.1;
  }
  ormid_context* context = static_cast<ormid_context*>(context_);
  check(reentrant_.log
            ? exports().log_probability_batch(context, &arrays.problem, &log_batch, &arrays.options)
            : exports().probability_batch(context, &arrays.problem, &batch, &arrays.options));
  for (int i = 0; i < rows; ++i)
    results.push_back(Result{value[i], error[i], static_cast<double>(status[i]), method[i]});
}

// Finds the quantile for p. The problem gets no limits, since the limit is what is sought; tail
// and p take their place. The error and probability_error fields belong to the quantile and to the
// probability reached there, and must not be swapped.
QuantileAnswer solve_quantile(const Method& method, const Settings& settings,
                              const ReentrantSettings& reentrant, double p, int tail,
                              double tolerance) {
  ProblemArrays arrays;
  describe(method, settings, reentrant, arrays);
  ContextOwner owner{new_context(reentrant.seed)};
  ormid_quantile_result result;
  exports().quantile_result_init(&result);
  check(exports().quantile(owner.context, &arrays.problem, p, tail, tolerance, &arrays.options,
                           &result));
  return QuantileAnswer{result.quantile, result.error, result.probability,
                        result.probability_error, static_cast<double>(result.status)};
}

}  // namespace ormid_cli
