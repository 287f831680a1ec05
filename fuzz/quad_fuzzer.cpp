// The checked quadrature rules through their host wrappers and their
// by-value names. Parameters at or below -1 (and not-a-number) end the
// process by design, so they are moved into the accepted range here; every
// other value, infinities and subnormals included, reaches the rules.
#include <math.h>

#include "fuzz/fuzz_input.h"
#include "ormid/quad.h"

using namespace ormid_fuzz;

namespace {

double accepted(double a) {
  if (a > -1) return a;
  if (is_nan(a) || isinf(a)) return -0.5;
  return -1 + 0.5 / (1 + fabs(a) / 1e300);  // in (-1, -0.5]
}

// Node counts: beyond a few hundred the rules only take longer.
int nodes(double v) {
  const int n = as_int(v);
  return n > 300 ? 300 - n % 50 : n;
}

// Sizes of the arrays the rules write: n values (or n/2 for the half rules),
// none for a negative count.
size_t room(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// Weights of a rule of moderate parameters sum to 1.
void check_sum(const double* w, size_t count, double fixed, double alf, double bet) {
  if (!(alf < 20 && bet < 20) || count > 200 || (count == 0 && fixed == 0)) return;
  double s = fixed;
  for (size_t i = 0; i < count; ++i) {
    if (is_nan(w[i])) return;
    s += w[i];
  }
  require(fabs(s - 1) < 1e-8, "weights do not sum to 1", s, alf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int which = in.byte() % 9;
  double nd = in.value();
  const int n = nodes(nd);
  nd = n;
  double alf = accepted(in.value());
  double bet = accepted(in.value());
  HostArray x(room(n)), w(room(n));
  double w0 = -7, w1 = -7;
  switch (which) {
    case 0:
      dllJacobi(&nd, &alf, &bet, x.get(), w.get());
      check_sum(w.get(), room(n), 0, alf, bet);
      break;
    case 1:
      dllLaguerre(&nd, &alf, x.get(), w.get());
      if (n <= 100) check_sum(w.get(), room(n), 0, alf, 0);
      break;
    case 2:
      dllRadauJacobi(&nd, &alf, &bet, x.get(), w.get(), &w0);
      if (n >= 0) check_sum(w.get(), room(n), w0, alf, bet);
      break;
    case 3:
      dllLobattoJacobi(&nd, &alf, &bet, x.get(), w.get(), &w0, &w1);
      if (n >= 0) check_sum(w.get(), room(n), w0 + w1, alf, bet);
      break;
    case 4:
      dllHermite(&nd, &alf, x.get(), w.get());
      if (n <= 100) check_sum(w.get(), room(n), 0, alf, 0);
      break;
    case 5:
      Radau_Laguerre(n, alf, x.get(), w.get(), &w0);
      break;
    case 6: {
      const int even = n - n % 2;
      HostArray xe(room(even / 2)), we(room(even / 2));
      Even_Hermite(even, alf, xe.get(), we.get());
      break;
    }
    case 7: {
      const int odd = n % 2 == 0 ? n + 1 : n;
      HostArray xo(room(odd / 2)), wo(room(odd / 2));
      Odd_Hermite(odd, alf, xo.get(), wo.get(), &w0);
      break;
    }
    case 8:
      Jacobi(n, alf, bet, x.get(), w.get());
      Laguerre(n, alf, x.get(), w.get());
      Hermite(n, alf, x.get(), w.get());
      break;
  }
  return 0;
}
