// The Gauss rule engine as a direct transcription of its algorithm, without
// rescaling, limits or guards: the yardstick that the library's results
// must match bit for bit wherever this version converges.
#ifndef ORMID_TESTS_QUAD_PLAIN_ENGINE_H
#define ORMID_TESTS_QUAD_PLAIN_ENGINE_H

#include <cmath>
#include <vector>

namespace plain_engine {

// Computes the nodes and weights of an n-point Gauss rule, Laguerre when confl is nonzero and
// Jacobi otherwise. qqp runs the recurrence at t and returns its sign changes, which count the
// zeros below t. gauss_master uses that count to bracket the zeros by doubling t, to separate them
// by bisection, and to steer the refinement of each one by Newton steps. Jacobi nodes come out as
// t = u / (1 - u) for u in (0, 1).
struct Rule {
  int n;
  double alf, bet;
  int confl;
};

inline int qqp(const Rule& r, double& p, double& q, double t) {
  p = 1;
  q = 0;
  int count = 0;
  for (int k = 1; k <= r.n; ++k) {
    const double a = k + r.alf;
    const bool was_negative = p < 0;
    if (r.confl != 0) {
      q = q - p;
      p = (a * p + t * q) / k;
    } else {
      const double b = k + r.bet;
      const double s = a + b;
      const double rr = q / (a + r.bet);
      const double qn = (b - t * a) * rr - p * s;
      const double pn = p * (a - t * b) + t * s * rr;
      q = qn / (1 + t);
      p = pn / (k * (1 + t));
    }
    if ((p < 0) != was_negative) ++count;
  }
  return count;
}

// Returns false when a probe limit is reached (the algorithm itself would
// not have ended there).
inline bool gauss_master(const Rule& r, double* x, double* w) {
  const int n = r.n;
  std::vector<int> count(n > 0 ? n : 0, 0);
  double p, q, t = 1;
  int j = 0, k;
  int probes = 0;
  do {
    // The first probe is 2. For n = 2, alf = 0 in the Laguerre case it counts 1 zero and the next
    // probe, 4, counts 2, so x becomes {2, 4}.
    t = 2 * t;
    k = qqp(r, p, q, t);
    for (int i = j; i < k; ++i) {
      x[i] = t;
      count[i] = k;
    }
    j = k;
    if (++probes > 2000) return false;
  } while (k < n);
  double lo = 0;
  for (int i = 0; i < n; ++i) {
    while (count[i] > i + 1) {
      t = (lo + x[i]) / 2;
      k = qqp(r, p, q, t);
      if (k <= i) lo = t;
      for (int jj = i; jj < k; ++jj) {
        x[jj] = t;
        count[jj] = k;
      }
      if (++probes > 100000) return false;
    }
    lo = x[i];
  }
  double c;
  if (r.confl != 0) {
    c = 1 + r.alf;
    for (int kk = 2; kk <= n; ++kk) c = ((kk + r.alf) / kk) * c;
  } else {
    c = (1 + r.bet) * (1 + r.alf);
    for (int kk = 2; kk <= n; ++kk) {
      c = ((kk + r.alf) * (kk + r.bet)) / (kk * ((kk + r.alf) + r.bet)) * c;
    }
  }
  lo = 0;
  for (int i = 0; i < n; ++i) {
    double hi = x[i];
    t = (lo + hi) / 2;
    for (int step = 0;; ++step) {
      if (step > 10000) return false;
      k = qqp(r, p, q, t);
      bool has = false;
      double cand = 0, s = 0;
      if (q != 0) {
        const double d = p / (-q);
        if (r.confl != 0) {
          cand = t + d;
          s = d;
          has = true;
        } else if (d != 1) {
          cand = (t + d) / (1 - d);
          s = (1 + t) * d;
          has = true;
        }
      }
      // A Newton step that leaves the bracket is dropped for a bisection guided by the count.
      const bool accepted = has && lo <= cand && cand <= hi;
      if (accepted) {
        t = cand;
      } else {
        if (k <= i) {
          lo = t;
        } else {
          hi = t;
        }
        t = (lo + hi) / 2;
      }
      if (accepted && std::fabs(s) < 1e-12 * std::fabs(t)) break;
    }
    // Taken before x[i] becomes the node: this upper bound has i + 1 zeros below it, so it lies
    // below the next one.
    lo = x[i];
    // q still belongs to the point before the last step, and the weight needs it at the final
    // node.
    qqp(r, p, q, t);
    x[i] = t;
    w[i] = c / (t * (q * q));
  }
  return true;
}

}  // namespace plain_engine

#endif
