// The lattice integrator's exports of a built library, as a host binds them.
#ifndef ORMID_TESTS_LATTICE_HOST_H
#define ORMID_TESTS_LATTICE_HOST_H

#include <vector>

#include "host_library.h"
#include "ormid/lattice.h"

namespace ormid_test {

// A status or error still at -1 after a call was left unwritten by it.
struct LatticeResult {
  double value = -1, errest = -1;
  int status = -1, evaluations = -1;
};

class LatticeHost {
 public:
  // The lookups run in the body because lib_ is declared last and so is constructed after the
  // pointers; in their initialisers it would not be open yet.
  explicit LatticeHost(const char* path, int flags = RTLD_NOW | RTLD_LOCAL) : lib_(path, flags) {
    mvtdst = lib_.function<decltype(&::mvtdst_)>("mvtdst_");
    mvkbrv = lib_.function<decltype(&::mvkbrv_)>("mvkbrv_");
    mvuni = lib_.function<decltype(&::mvuni_)>("mvuni_");
    ptblck = static_cast<int*>(lib_.symbol("ptblck_"));
  }
  // Check this before solve, which uses the pointers without testing them.
  bool ok() const { return mvtdst && mvkbrv && mvuni && ptblck; }

  // One mvtdst_ call; dl defaults to zeros.
  LatticeResult solve(int n, int nu, std::vector<double> lower, std::vector<double> upper,
                      std::vector<int> infi, std::vector<double> corr, int maxevl, double epsabs,
                      double epsrel, std::vector<double> dl = {}) const {
    // The vectors are copies, padded with zeros to the lengths the routine expects, and at least
    // one element even for n <= 0. A dl that is given is not resized and must hold n values.
    if (dl.empty()) dl.assign(n > 0 ? n : 1, 0.0);
    lower.resize(n > 0 ? n : 1);
    upper.resize(n > 0 ? n : 1);
    infi.resize(n > 0 ? n : 1);
    corr.resize(n > 1 ? n * (n - 1) / 2 : 1);
    LatticeResult r;
    mvtdst(&n, &nu, lower.data(), upper.data(), infi.data(), corr.data(), dl.data(), &maxevl,
           &epsabs, &epsrel, &r.errest, &r.value, &r.status);
    // The count is no argument of mvtdst_, so it is read right after the call.
    r.evaluations = *ptblck;
    return r;
  }

  decltype(&::mvtdst_) mvtdst = nullptr;
  decltype(&::mvkbrv_) mvkbrv = nullptr;
  decltype(&::mvuni_) mvuni = nullptr;
  int* ptblck = nullptr;

 private:
  HostLibrary lib_;
};

}  // namespace ormid_test

#endif
