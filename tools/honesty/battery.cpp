/*
 * Builds random one-factor problems with known probabilities, solves them by a chosen integration
 * method under either stopping rule, and counts how often the reported error covers the actual
 * one. A case gets its reference when it is generated; solve_case turns it into an Outcome, and
 * tally_of compares the two by index, so cases and outcomes must stay in the same order. Work is
 * split among threads by striding over the index, each element being written by one worker, which
 * is why the result vectors carry no locks. Thread counts must be at least 1, since with 0 no
 * worker starts and the elements keep their defaults.
 */
#include "battery.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/honest/honest_methods.h"
#include "mvt/lattice/lattice_integrator.h"
#include "mvt/rng/skip_ahead.h"
#include "mvt/spherical/spherical_method.h"
#include "mvt/subregion/subregion_driver.h"

namespace ormid::honesty {

const char* method_name(Method m) {
  switch (m) {
    case Method::kLatticeNormal: return "lattice normal";
    case Method::kLatticeT: return "lattice t";
    case Method::kCrude: return "crude";
    case Method::kKorobov: return "korobov";
    case Method::kSubregion: return "subregion";
    default: return "spherical";
  }
}

namespace {

// Every integrator's working state in one bundle. solve_case builds a new one per call, so nothing
// carries over from one case to the next and threads share none of it.
struct States {
  lattice::LatticeLibraryState lattice;
  classic::ClassicLibraryState classic;
  classic::KorobovProgress korobov;
  subregion::SubregionState subregion;
  spherical::SphericalMethodState spherical;
};

// Takes the start state by value, so the shared start constants stay as they are. The jump is
// applied `stream` times, and equal stream numbers give equal starting points.
CombinedMrgState on_stream(CombinedMrgState start, uint64_t stream) {
  advance(start, repeat_jump(power_of_two_jump(48), stream));
  return start;
}

}  // namespace

// Runs one integrator on one case and times it. Both rules start from the same generator states
// when given the same stream, so a difference between their outcomes comes from the rule rather
// than from other random numbers.
Outcome solve_case(Method m, Rule r, const Case& c, uint64_t stream) {
  auto s = std::make_unique<States>();
  // Both generators are positioned whatever the method, because the honest subregion call takes
  // the lattice state as well as the classic one.
  s->lattice.uniform = on_stream(kLatticeUniformStart, stream);
  s->classic.uniform = on_stream(kClassicUniformStart, stream);
  const OneFactorProblem& p = c.problem;
  const int n = static_cast<int>(p.loading.size());
  const std::vector<double> corr = packed_correlations(p);
  const std::vector<int> infi = infinity_codes(p);
  std::vector<double> lower(p.lower), upper(p.upper), dl(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // The infinity codes were taken from the untouched problem above, so an infinite limit can now
    // become a finite placeholder. Limits (-inf, 1.2) go in as code 0 with lower 0 and upper 1.2.
    // Deriving the codes from these copies instead would turn open sides into limits at 0.
    if (!isfinite(lower[i])) lower[i] = 0;
    if (!isfinite(upper[i])) upper[i] = 0;
  }
  Outcome o;
  // The clock starts after the packing and the stream jumps, so `seconds` covers the integrator
  // call and not the setup.
  const auto start = std::chrono::steady_clock::now();
  const bool honest = r == Rule::kHonest;
  const double* lo = lower.data();
  const double* up = upper.data();
  const int* codes = infi.data();
  const double* k = corr.data();
  // The honest calls return this struct whole, while the library calls fill it through pointers,
  // error before value.
  honest::HonestOutcome h{0, 0, 0, 0};
  switch (m) {
    case Method::kLatticeNormal:
    case Method::kLatticeT: {
      // The two lattice methods share one integrator, where nu = 0 selects the normal case. The
      // problem's own nu must then be 0 too, or the reference would belong to another
      // distribution.
      const int nu = m == Method::kLatticeNormal ? 0 : p.nu;
      if (honest) {
        h = honest::honest_lattice(s->lattice, n, nu, lo, up, codes, k, dl.data(), c.maxevl,
                                   c.abseps, c.releps);
      } else {
        int evaluations = 0;
        lattice::lattice_probability(s->lattice, n, nu, lo, up, codes, k, dl.data(), c.maxevl,
                                     c.abseps, c.releps, &h.error, &h.value, &h.status,
                                     &evaluations);
      }
      break;
    }
    case Method::kCrude:
      if (honest)
        h = honest::honest_crude(s->classic, n, p.nu, lo, up, codes, k, c.maxevl, c.abseps,
                                 c.releps);
      else
        classic::crude_monte_carlo(s->classic, n, p.nu, lo, up, codes, k, c.maxevl, c.abseps,
                                   c.releps, &h.error, &h.value, &h.status);
      break;
    case Method::kKorobov:
      if (honest)
        h = honest::honest_korobov(s->classic, n, p.nu, lo, up, codes, k, c.maxevl, c.abseps,
                                   c.releps);
      else
        classic::korobov_method(s->classic, s->korobov, n, p.nu, lo, up, codes, k, c.maxevl,
                                c.abseps, c.releps, &h.error, &h.value, &h.status);
      break;
    case Method::kSubregion:
      if (honest)
        h = honest::honest_subregion(s->subregion, s->classic, s->lattice, n, p.nu, lo, up, codes, k,
                                     c.maxevl, c.abseps, c.releps);
      else
        subregion::subregion_probability(s->subregion, s->classic, n, p.nu, lo, up, codes, k,
                                         c.maxevl, c.abseps, c.releps, &h.error, &h.value,
                                         &h.status);
      break;
    case Method::kSpherical:
      if (honest)
        h = honest::honest_spherical(s->spherical, s->classic.uniform, n, p.nu, lo, up, codes, k,
                                     c.maxevl, c.abseps, c.releps);
      else
        spherical::spherical_probability(s->spherical, s->classic.uniform, n, p.nu, lo, up, codes,
                                         k, c.maxevl, c.abseps, c.releps, &h.error, &h.value,
                                         &h.status);
      break;
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.value = h.value;
  o.error = h.error;
  o.status = h.status;
  return o;
}

// Draws all cases from one engine on the calling thread and only then computes the references in
// parallel, so the cases do not depend on `threads`. Adding, removing or reordering a draw changes
// every case after it for a given seed.
std::vector<Case> random_cases(Method m, int count, uint64_t seed, int largest_n,
                               double abseps, int threads) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  static const int lattice_n[] = {3, 4, 5, 6, 8, 10, 15, 20, 30, 50, 100};
  static const int classic_n[] = {3, 4, 5, 6, 8, 10, 15, 20};
  static const int spherical_n[] = {3, 4, 5, 6, 8};
  static const int dofs[] = {1, 3, 5, 10, 30};
  const int* ns = m == Method::kLatticeNormal ? lattice_n
                  : m == Method::kSpherical   ? spherical_n
                                              : classic_n;
  // These counts must match the lengths of the arrays chosen above: 11, 5 and 8 entries.
  const int nn = m == Method::kLatticeNormal ? 11 : m == Method::kSpherical ? 5 : 8;
  std::vector<Case> cases;
  while (static_cast<int>(cases.size()) < count) {
    Case c;
    // Scaling a uniform below 1 and truncating picks an index: with 11 entries, 0.5 gives 5.5,
    // index 5, dimension 10.
    int n = ns[static_cast<int>(u(g) * nn)];
    // Larger dimensions are clamped, not redrawn, so the bound collects their share. With
    // largest_n = 20 the lattice entries 20, 30, 50 and 100 all become 20, 4 draws in 11.
    if (n > largest_n) n = largest_n;
    OneFactorProblem& p = c.problem;
    p.nu = m == Method::kLatticeNormal ? 0 : dofs[static_cast<int>(u(g) * 5)];
    const int family = static_cast<int>(u(g) * 4);
    const double rho[] = {0.1, 0.5, 0.9};
    // Equal loadings of sqrt(rho) make every correlation, a product of two loadings, equal to rho.
    const double equal = sqrt(rho[static_cast<int>(u(g) * 3)]);
    const double common = -1.5 + 3 * u(g);
    for (int i = 0; i < n; ++i) {
      double l = 0, a = -INFINITY, b = INFINITY;
      if (family == 0) {  // equicorrelated orthant or band
        l = equal;
        b = common;
        // Decided per coordinate, so one case can mix half-open sides with bands of width 1 to 3.
        if (u(g) < 0.3) a = b - 1 - 2 * u(g);
      } else if (family == 1 || family == 2) {  // one factor or independent, random limits
        l = family == 1 ? -0.9 + 1.8 * u(g) : 0;
        a = -2.5 + 3 * u(g);
        b = a + 0.5 + 3 * u(g);
        // The second draw happens only if the first fails, so at most one side is opened: lower
        // with probability 0.25, upper with 0.75 * 0.25 = 0.1875. Each coordinate keeps a finite
        // limit.
        if (u(g) < 0.25) a = -INFINITY;
        else if (u(g) < 0.25) b = INFINITY;
      } else {  // lower orthants in the tail, small probabilities
        l = equal;
        b = -1 - 1.5 * u(g);
      }
      p.loading.push_back(l);
      p.lower.push_back(a);
      p.upper.push_back(b);
    }
    c.abseps = u(g) < 0.5 ? 1e-3 : 1e-5;
    // Overrides after the draw above, so a fixed tolerance leaves the rest of the random sequence
    // unchanged.
    if (abseps > 0) c.abseps = abseps;
    cases.push_back(c);
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&cases, t, threads] {
      // Thread t takes cases t, t + threads, and so on; of 4 threads, thread 1 takes 1, 5, 9. The
      // vector is no longer resized here, so the references into it stay valid until the join.
      for (size_t k = t; k < cases.size(); k += threads)
        cases[k].reference = one_factor_probability(cases[k].problem);
    });
  for (auto& th : pool) th.join();
  return cases;
}

// The reference is computed once and copied, so the cases are identical and their outcomes differ
// only through the stream each is solved on.
std::vector<Case> trivariate_cases(int count) {
  Case c;
  for (int i = 0; i < 3; ++i) {
    c.problem.loading.push_back(sqrt(0.5));
    c.problem.lower.push_back(-INFINITY);
    c.problem.upper.push_back(-0.842296);
  }
  c.abseps = 5e-5;
  c.reference = one_factor_probability(c.problem);
  return std::vector<Case>(count, c);
}

Tally run_cases(Method m, Rule r, const std::vector<Case>& cases, uint64_t first_stream,
                int threads, std::vector<Outcome>* outcomes) {
  std::vector<Outcome> out(cases.size());
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (size_t k = t; k < cases.size(); k += threads)
        out[k] = solve_case(m, r, cases[k], first_stream + k);
    });
  }
  for (auto& th : pool) th.join();
  if (outcomes) *outcomes = out;
  return tally_of(cases, out);
}

void run_both_rules(Method m, const std::vector<Case>& cases, uint64_t first_stream, int threads,
                    std::vector<Outcome>* library, std::vector<Outcome>* honest) {
  // Sized before the workers start, since they write by index. The two pointers must name
  // different vectors.
  library->assign(cases.size(), Outcome());
  honest->assign(cases.size(), Outcome());
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (size_t k = t; k < cases.size(); k += threads) {
        (*library)[k] = solve_case(m, Rule::kLibrary, cases[k], first_stream + k);
        (*honest)[k] = solve_case(m, Rule::kHonest, cases[k], first_stream + k);
      }
    });
  }
  for (auto& th : pool) th.join();
}

// Needs an outcome for each case. A status other than 0 or 1 enters only the row count and the
// times.
Tally tally_of(const std::vector<Case>& cases, const std::vector<Outcome>& out) {
  Tally tally;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Outcome& o = out[k];
    const Case& c = cases[k];
    // The reference is good to about 1e-12 relative; closer than that
    // counts as exact.
    double actual = fabs(o.value - c.reference);
    // For a reference of 0.05 the threshold is 5.1e-14. The 1e-15 term keeps it above zero for
    // tiny references.
    actual = actual > 1e-12 * c.reference + 1e-15 ? actual : 0;
    // Setting the variable to any value lists the misses on stderr; the counts are unaffected.
    if (getenv("ORMID_BATTERY_MISSES") && o.status == 0 && actual > o.error)
      fprintf(stderr, "miss: n=%zu nu=%d family-loading0=%g ref=%.10g value=%.10g error=%.3g\n",
              c.problem.loading.size(), c.problem.nu, c.problem.loading[0],
              c.reference, o.value, o.error);
    ++tally.rows;
    tally.seconds.push_back(o.seconds);
    if (o.status == 0) {
      ++tally.met;
      if (actual <= o.error) ++tally.met_within;
      if (actual > 2 * o.error) ++tally.met_beyond_twice;
      // The tolerance is the larger of the absolute and the relative one; with releps at its
      // default of 0, abseps alone decides.
      if (o.error > fmax(c.abseps, c.releps * fabs(o.value))) ++tally.met_above_tolerance;
      // An actual error of 3e-4 against an estimate of 1e-4 gives 3. An estimate of 0 gives 0 if
      // the value counts as exact and infinity otherwise.
      const double ratio = o.error > 0 ? actual / o.error : (actual > 0 ? INFINITY : 0);
      if (ratio > tally.worst_ratio) tally.worst_ratio = ratio;
    } else if (o.status == 1) {
      ++tally.unmet;
      if (actual <= o.error) ++tally.unmet_covered;
    }
  }
  return tally;
}

// One table row, its columns in the order of the heading printed by main. A percentage over an
// empty group shows as 100 instead of dividing by zero, and a line too long for the buffer is cut.
std::string tally_line(const char* label, const Tally& t) {
  char line[256];
  snprintf(line, sizeof line, "| %-22s | %5d | %5d | %7.2f %% | %6.2f | %4d | %4d | %5d | %7.2f %% |",
           label, t.rows, t.met, t.met ? 100.0 * t.met_within / t.met : 100.0, t.worst_ratio,
           t.met_beyond_twice, t.met_above_tolerance, t.unmet,
           t.unmet ? 100.0 * t.unmet_covered / t.unmet : 100.0);
  return line;
}

}  // namespace ormid::honesty
