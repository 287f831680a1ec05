// The four classic methods behind one call, each with the state a library
// holds for it, for tests that ask the same question of all of them.
#ifndef ORMID_TESTS_CLASSIC_FOUR_METHODS_H
#define ORMID_TESTS_CLASSIC_FOUR_METHODS_H

#include <memory>
#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/spherical/spherical_method.h"
#include "mvt/subregion/subregion_driver.h"

namespace ormid_test {

// Gives tests one entry point: a loop over the method list passes each enumerator to solve, which
// hands the problem to that method's library function and returns its three outputs together. One
// object is meant to serve many solves, and its members live on between them. The random generator
// in the classic state is shared, so a result can depend on which solves ran before.
enum class ClassicMethod { kCrude, kKorobov, kSubregion, kSpherical };

inline const char* method_name(ClassicMethod m) {
  switch (m) {
    case ClassicMethod::kCrude: return "crude";
    case ClassicMethod::kKorobov: return "korobov";
    case ClassicMethod::kSubregion: return "subregion";
    case ClassicMethod::kSpherical: return "spherical";
  }
  return "?";
}

// The tests loop over this array, so a new enumerator stays untested until it is listed here.
constexpr ClassicMethod kClassicMethods[] = {ClassicMethod::kCrude, ClassicMethod::kKorobov,
                                             ClassicMethod::kSubregion, ClassicMethod::kSpherical};

struct MethodOutcome {
  // Impossible as an error estimate, probability or status, so an output that a method leaves
  // unwritten fails the checks.
  double errest = -7, value = -7;
  int status = -7;
};

class FourMethods {
 public:
  // The budget maxevl is passed on unchanged, but the spherical method counts directions with it.
  MethodOutcome solve(ClassicMethod method, int n, int nu, const std::vector<double>& lower,
                      const std::vector<double>& upper, const std::vector<int>& infi,
                      const std::vector<double>& corr, int maxevl, double epsabs,
                      double epsrel) {
    MethodOutcome o;
    std::vector<double> c = corr;
    // With n = 1 corr may be empty and its data() null; the extra element guarantees a readable
    // address. For n = 3 it is a fourth entry after the three correlations.
    c.push_back(0);  // n = 1 has no correlations
    const double* lo = lower.data();
    const double* up = upper.data();
    const int* in = infi.data();
    switch (method) {
      case ClassicMethod::kCrude:
        ormid::classic::crude_monte_carlo(classic_, n, nu, lo, up, in, c.data(), maxevl, epsabs,
                                          epsrel, &o.errest, &o.value, &o.status);
        break;
      case ClassicMethod::kKorobov: {
        // Progress remembers the lattice rule reached, so a new one per call carries nothing over
        // from an earlier solve.
        ormid::classic::KorobovProgress progress;
        ormid::classic::korobov_method(classic_, progress, n, nu, lo, up, in, c.data(), maxevl,
                                       epsabs, epsrel, &o.errest, &o.value, &o.status);
        break;
      }
      case ClassicMethod::kSubregion:
        ormid::subregion::subregion_probability(*subregion_, classic_, n, nu, lo, up, in,
                                                c.data(), maxevl, epsabs, epsrel, &o.errest,
                                                &o.value, &o.status);
        break;
      case ClassicMethod::kSpherical:
        ormid::spherical::spherical_probability(*spherical_, classic_.uniform, n, nu, lo, up, in,
                                                c.data(), maxevl, epsabs, epsrel, &o.errest,
                                                &o.value, &o.status);
        break;
    }
    return o;
  }

 private:
  ormid::classic::ClassicLibraryState classic_;
  // Allocated with the object, so solve dereferences it unchecked; unique_ptr also makes
  // FourMethods non-copyable.
  std::unique_ptr<ormid::subregion::SubregionState> subregion_ =
      std::make_unique<ormid::subregion::SubregionState>();
  std::unique_ptr<ormid::spherical::SphericalMethodState> spherical_ =
      std::make_unique<ormid::spherical::SphericalMethodState>();
};

}  // namespace ormid_test

#endif
