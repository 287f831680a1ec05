// ormid demo: one example of each family, with values to check by eye.
#include <cmath>
#include <cstdio>

#include "cli/bad_input.h"
#include "cli/commands.h"
#include "cli/libraries.h"
#include "cli/multivariate.h"
#include "cli/numbers.h"
#include "cli/options.h"
#include "cli/output.h"

namespace ormid_cli {

namespace {

using BivariateBatch = int (*)(double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*);
using TwoParameterRule = int (*)(double*, double*, double*, double*, double*);
using OneParameterRule = int (*)(double*, double*, double*, double*);
using SobolFunction = int (*)(double*, double*);

// P(X1 <= 0, X2 <= 0, X3 <= 0) with every correlation 0.5 is
// 1/8 + 3 asin(1/2) / (4 pi) = 1/4, for the normal and for every central t.
void orthant_line(Output& out, const char* method_name, double nu) {
  // The values come from the same path as the multivariate commands use, run_batch with a
  // Settings, here for a single row.
  const Method& method = find_method(method_name);
  BatchFunction function = find_batch_function(method, "mvt");
  Settings settings;
  settings.n = 3;
  settings.nu = nu;
  // Three variables have 3 * 2 / 2 = 3 pairs, hence three correlations.
  settings.corr = {0.5, 0.5, 0.5};
  settings.delta = {0, 0, 0};
  settings.maxpts = 200000;
  settings.abseps = 1e-3;
  // One row of three variables. Code 0 leaves the lower limits out of play, so the zeros there do
  // not make the rectangle empty.
  std::vector<double> lower(3, 0.0), upper(3, 0.0), codes(3, 0.0);
  std::vector<Result> results;
  run_batch(function, settings, 1, lower, upper, codes, results);
  const Result& r = results.front();
  out.add_format("  %-10s %-12s value %.6f  error %.1e  status %g (%s)\n", method.name,
              method.mvt_export, r.value, r.error, r.status, status_meaning(r.status));
}

// Reads two entries of x and of w, so it suits two-point rules only.
void print_rule(Output& out, const char* title, const double* x, const double* w) {
  out.add_format("  %-44s nodes %9.6f %9.6f   weights %.6f %.6f\n", title, x[0], x[1], w[0], w[1]);
}

}  // namespace

int run_demo(const Words& words) {
  Options options(words, {{"--output", "-o", true}, {"--help", "-h", false}});
  if (options.has("--help")) {
    std::printf(
        "usage: ormid demo\n"
        "A short tour: one example of each family of routines, each with a value\n"
        "that can be checked by eye.\n"
        "%s"
        "  --lib-dir DIR       folder of the libraries (see ormid --help)\n",
        kOutputHelp);
    return 0;
  }
  if (!options.positionals().empty())
    bad_input("unexpected argument '" + echoed(options.positionals().front()) + "'");

  // All three libraries are loaded before the output is created, so a missing one is refused
  // before any of the tour is written.
  const Library& mvt = load_library(kMvtFile);
  const Library& quad = load_library(kQuadFile);
  const Library& sobol = load_library(kSobolFile);
  Output out(options.get("--output"));
  out.add_format("ormid demo, libraries:\n  %s\n  %s\n  %s\n\n", mvt.path().c_str(),
              quad.path().c_str(), sobol.path().c_str());

  out.add_format(
      "Orthant probability P(X1 <= 0, X2 <= 0, X3 <= 0), all correlations 0.5:\n"
      "exactly 1/8 + 3 asin(1/2) / (4 pi) = 1/4; absolute tolerance 1e-3\n");
  out.add_format(" normal:\n");
  // With 0 degrees of freedom the problem is normal, which only the lattice method handles; the
  // other methods appear in the Student t part below.
  orthant_line(out, "lattice", 0);
  out.add_format(" Student t, 5 degrees of freedom (also 1/4):\n");
  for (const char* name : {"lattice", "crude", "korobov", "subregion", "spherical"})
    orthant_line(out, name, 5);

  out.add_format("\nBivariate orthant P(X1 <= 0, X2 <= 0) = 1/4 + asin(r) / (2 pi), dllmvbvt:\n");
  {
    auto dllmvbvt = mvt.function<BivariateBatch>("dllmvbvt");
    // The row count and the degrees of freedom are shared by all three rows, and 0 again stands
    // for the normal distribution.
    double nrow = 3, nu = 0;
    // Code 0: from minus infinity to the upper limit 0; lower limits unread.
    double lower1[3] = {0, 0, 0}, upper1[3] = {0, 0, 0}, codes1[3] = {0, 0, 0};
    double lower2[3] = {0, 0, 0}, upper2[3] = {0, 0, 0}, codes2[3] = {0, 0, 0};
    // asin(0.5) is pi / 6, and divided by 2 pi that is 1/12. The three rows therefore give 1/4 +
    // 1/12 = 1/3, then 1/4, then 1/4 - 1/12 = 1/6, in the order of `exact`.
    double corr[3] = {0.5, 0, -0.5}, value[3];
    dllmvbvt(&nrow, &nu, lower1, upper1, lower2, upper2, codes1, codes2, corr, value);
    const char* exact[3] = {"1/3", "1/4", "1/6"};
    for (int i = 0; i < 3; ++i)
      out.add_format("  r = %4.1f  value %.15f  (%s)\n", corr[i], value[i], exact[i]);
  }

  out.add_format("\nTwo-point Gauss rules (weights sum to 1):\n");
  {
    // The three rules share these variables. Each call overwrites x and w, so every rule has to be
    // printed before the next one is computed.
    double n = 2, a = 0, b = 0, x[2], w[2];
    // Both parameters at 0 give the uniform weight, with nodes near 0.211325 and 0.788675 and two
    // weights of 0.5.
    quad.function<TwoParameterRule>("dllJacobi")(&n, &a, &b, x, w);
    print_rule(out, "jacobi, uniform on (0,1): 1/2 -+ 1/(2 sqrt 3)", x, w);
    // With parameter 0 the nodes are near 0.585786 and 3.414214; the smaller node has the larger
    // weight, about 0.853553.
    quad.function<OneParameterRule>("dllLaguerre")(&n, &a, x, w);
    print_rule(out, "laguerre, e^-x: 2 -+ sqrt 2, (2 +- sqrt 2)/4", x, w);
    quad.function<OneParameterRule>("dllHermite")(&n, &a, x, w);
    print_rule(out, "hermite, e^(-x^2)/sqrt(pi): -+ 1/sqrt 2", x, w);
  }

  out.add_format("\nFirst Sobol points in 2 dimensions (the first is (0.5, 0.5)):\n ");
  {
    auto dllsobol = sobol.function<SobolFunction>("dllsobol");
    // The call with -1 has to come before the points are drawn. The later calls all pass the same
    // arguments and still give successive points, so the position in the sequence is kept by the
    // library and the order of calls matters.
    double start = -1, x[6] = {0, 0, 0, 0, 0, 0};
    dllsobol(&start, x);
    for (int i = 0; i < 4; ++i) {
      // The dimension goes in by pointer, and a fresh copy is passed for every point.
      double n = 2;
      dllsobol(&n, x);
      out.add_format(" (%g, %g)", x[0], x[1]);
    }
    out.add_format("\n");
  }
  out.finish();
  return 0;
}

}  // namespace ormid_cli
