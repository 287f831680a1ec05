// The messages of the error codes: the one place where a code gets its
// words. Codes themselves are defined in <ormid/ormid.h>.
#include "common/export.h"
#include "ormid/ormid.h"

namespace {

// Indexed by the code itself, so the order must follow the numeric values in ormid.h. An entry too
// many does not compile, but one too few leaves a null pointer at the end. Two messages span two
// literals with no comma between; a comma there would shift every later message by one.
const char* const kMessages[ORMID_ERR_COUNT] = {
    "no error",
    "a required pointer argument is NULL",
    "struct_size is smaller than the structure of the first version",
    "out of memory",
    "unknown integration method",
    "dimension below 1 or above the method's capacity",
    "degrees of freedom must be 0 or +inf (normal) or an integer the method accepts "
    "(lattice 1..100000; the classic methods 1..100000 only, no normal case)",
    "a limit is not a number",
    "a mean is not finite",
    "a covariance entry is not finite",
    "a variance is zero",
    "covariance matrix is not symmetric",
    "matrix is not positive semidefinite",
    "a correlation is outside [-1, 1] or not a number",
    "non-centralities are accepted by the lattice method only and must be finite",
    "options out of range (maxpts below 1, a tolerance negative or not a number, threads "
    "outside 0..1024, progress_interval not positive, an unknown error_rule)",
    "batch rows or row_offset negative",
    "cancelled by the progress callback",
    "a worker thread could not be started",
    "probability must lie in (0, 1)",
    "unknown tail",
    "no quantile found: the probability does not cross the target",
    "unknown Gauss rule family",
    "Gauss rule parameter out of range (must be finite and above -1)",
    "Gauss rule size negative",
    "Sobol dimension outside 1..6",
    "the 2^30 - 1 Sobol points are spent",
    "a standard deviation is not positive and finite",
    "a point is not a number",
    "maxpts is below the least the method needs for one estimate",
};

}  // namespace

// The text is a string literal: it outlives the call and must not be freed or written to.
extern "C" ORMID_EXPORT const char* ormid_strerror(int code) {
  if (code < 0 || code >= ORMID_ERR_COUNT) return "unknown error code";
  return kMessages[code];
}

// The # operator takes its argument unexpanded, so the outer macro must first replace a version
// macro by its number.
#define ORMID_STRINGIFY_(x) #x
#define ORMID_STRINGIFY(x) ORMID_STRINGIFY_(x)

extern "C" ORMID_EXPORT const char* ormid_version(void) {
  // Adjacent literals join at compile time: numbers 1, 2 and 3 would read 1.2.3.
  return ORMID_STRINGIFY(ORMID_VERSION_MAJOR) "." ORMID_STRINGIFY(ORMID_VERSION_MINOR) "." ORMID_STRINGIFY(
      ORMID_VERSION_PATCH);
}
