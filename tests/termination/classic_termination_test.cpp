// The classic integrators end within their evaluation limits for the worst
// integrands: values that are not numbers, values that never settle, and
// limits at the 32-bit bounds. Counts come from a counting integrand given
// to the Korobov rule and to the subregion integrator.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include "mvt/classic/korobov_lattice.h"
#include "mvt/rng/combined_mrg.h"
#include "mvt/subregion/adaptive_integrator.h"
#include "mvt/subregion/subregion_driver.h"

namespace {

using ormid::classic::KorobovProgress;
using ormid::classic::korobov_lattice;

enum class Kind { kNotANumber, kRough, kSmooth, kInfinite };

double sample(Kind kind, int dim, const double* x) {
  switch (kind) {
    case Kind::kNotANumber: return NAN;
    case Kind::kRough: return x[0] < 0.3 ? 1e6 : -x[0];  // not cancelled by antithetic pairs
    case Kind::kInfinite: return dim > 0 && x[dim - 1] < 0.25 ? INFINITY : 1.0;
    case Kind::kSmooth: break;
  }
  double s = 0;
  for (int i = 0; i < dim; ++i) s += x[i] * x[i];
  return s;
}

struct KorobovCase {
  const char* what;
  Kind kind;
  int dim, maxevl;
};

// Each pass runs only when it fits the budget; the first runs regardless.
TEST(ClassicTermination, KorobovRuleStaysWithinItsBudget) {
  const KorobovCase cases[] = {
      {"not a number", Kind::kNotANumber, 5, INT32_MAX},
      {"rough", Kind::kRough, 3, 200000},
      {"infinite", Kind::kInfinite, 2, INT32_MAX},
      {"budget INT32_MIN", Kind::kRough, 4, INT32_MIN},
      {"19 dimensions", Kind::kRough, 19, 100000},
  };
  // Evaluations of one run of the rule (a budget of 0 allows only the first
  // pass, which always runs).
  auto run = [](const KorobovCase& c, int maxevl, int* status) {
    ormid::CombinedMrgState uniform = ormid::kClassicUniformStart;
    KorobovProgress progress;
    int64_t calls = 0;
    double errest = -1, value = 0;
    korobov_lattice(
        uniform, progress, c.dim, 0, maxevl,
        [&](int dim, const double* x) {
          ++calls;
          return sample(c.kind, dim, x);
        },
        0.0, 0.0, &errest, &value, status);
    return calls;
  };
  for (const KorobovCase& c : cases) {
    int status = -1;
    const int64_t first_pass = run(c, 0, &status);
    const int64_t calls = run(c, c.maxevl, &status);
    EXPECT_GT(first_pass, 0) << c.what;
    EXPECT_LE(calls, c.maxevl > first_pass ? c.maxevl : first_pass) << c.what;
    EXPECT_EQ(status, 1) << c.what;
  }
}

struct Counter {
  Kind kind;
  int64_t calls = 0;
};

double counted(void* context, int dim, const double* x) {
  Counter& c = *static_cast<Counter*>(context);
  ++c.calls;
  return sample(c.kind, dim, x);
}

// The region loop stops before a step whose cost would pass the limit, also
// when the store is full and regions are refined in place, and when the
// errors are not numbers. With errors that are not numbers in one dimension
// the same region was halved until its cells were narrower than the spacing
// of doubles, and the walk over its cells never ended.
TEST(ClassicTermination, SubregionIntegratorStaysWithinItsLimit) {
  struct Case {
    const char* what;
    Kind kind;
    int dim;
    int64_t maxcnt;
  };
  const Case cases[] = {
      {"not a number", Kind::kNotANumber, 3, 2000000},
      {"not a number, 1 dim", Kind::kNotANumber, 1, 20000},
      {"not a number, 1 dim, full store", Kind::kNotANumber, 1, 200000},
      {"rough, full store", Kind::kRough, 2, 3000000},
      {"infinite", Kind::kInfinite, 2, 500000},
      {"smooth, zero tolerance", Kind::kSmooth, 4, 1000000},
      {"not a number, 6 dims", Kind::kNotANumber, 6, 4000000},
  };
  static double work[ormid::subregion::kWorkLength];
  for (const Case& c : cases) {
    Counter counter{c.kind};
    ormid::subregion::Integrand f{counted, &counter};
    ormid::subregion::SubdivisionState state;
    int64_t mincnt = 0;
    double errest = -1, value = 0;
    int status = -1;
    ormid::subregion::adapt(c.dim, &mincnt, c.maxcnt, f, 0.0, 0.0, ormid::subregion::kWorkLength,
                            work, state, &errest, &value, &status);
    EXPECT_EQ(status, 1) << c.what;
    // The count the integrator reports is what it charged; cells too narrow
    // to walk (regions halved beyond the spacing of doubles) are charged but
    // not all evaluated.
    EXPECT_LE(mincnt, c.maxcnt) << c.what;
    EXPECT_LE(counter.calls, mincnt) << c.what;
  }
}

}  // namespace
