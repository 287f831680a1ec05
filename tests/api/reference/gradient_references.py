#!/usr/bin/python3
"""Gradients of log P for one-factor normal and t rectangles, by central
differences of an independent one-factor integral.

With correlations r_ij = l_i l_j the standardized vector is
T_i = (l_i W + sqrt(1 - l_i^2) E_i) / S, W and E_i independent standard
normals and S = 1 (normal) or sqrt(chi^2_nu / nu) (t), so

  P = int f_S(s) int phi(w) prod_i [Phi((s b_i - l_i w) / q_i)
                                    - Phi((s a_i - l_i w) / q_i)] dw ds,

q_i = sqrt(1 - l_i^2), a and b the limits standardized by the mean and the
standard deviations sd. The inner integral runs over [-10, 10] and the
outer one over log s in [-42/nu - 1, 4], each by a Gauss-Legendre rule of many
nodes (the integrands are smooth and negligible beyond); an mpmath check
of the inner integral is below. X = mean + diag(sd) T has covariance
S_ij = sd_i sd_j l_i l_j (i != j) and S_ii = sd_i^2.

Central differences with step h = 1e-5 (relative to each parameter) give
  d log P / d upper_i, d lower_i   (finite limits only),
  d log P / d S_ii                 moving sd_i while l_i sd_i stays, which
                                   leaves every S_ij (j != i) where it is,
  d log P / d l_k                  = sum_{j != k} (dlogP/dS_kj) sd_k sd_j l_j,
                                   a check of the off-diagonal entries.
Prints the C++ table gradient_references.inc for the tests.
"""
import math
import sys

import mpmath
import numpy as np

erfc = np.frompyfunc(math.erfc, 1, 1)
H = 1e-5


def Phi(x):
    return 0.5 * erfc(-x / math.sqrt(2.0)).astype(float)


def nodes(a, b, count):
    x, w = np.polynomial.legendre.leggauss(count)
    return 0.5 * (b - a) * x + 0.5 * (b + a), 0.5 * (b - a) * w


W_NODES = nodes(-10.0, 10.0, 500)


def log_s_nodes(nu):
    # f_S(s) s ~ s^nu near 0: start where that is below 1e-18.
    return nodes(-42.0 / nu - 1.0, 4.0, 300 + 400 // nu)


def probability(lower, upper, mean, sd, loading, nu):
    a = (np.asarray(lower) - mean) / sd
    b = (np.asarray(upper) - mean) / sd
    q = np.sqrt(1 - loading**2)
    w, ww = W_NODES
    phi = np.exp(-0.5 * w * w) / math.sqrt(2 * math.pi)

    def normal(s):
        prod = phi * ww
        for i in range(len(a)):
            hi = Phi((s * b[i] - loading[i] * w) / q[i]) if np.isfinite(b[i]) else 1.0
            lo = Phi((s * a[i] - loading[i] * w) / q[i]) if np.isfinite(a[i]) else 0.0
            prod = prod * (hi - lo)
        return prod.sum()

    if nu == 0:
        return normal(1.0)
    t, tw = log_s_nodes(nu)
    s = np.exp(t)
    log_c = math.log(2) + (nu / 2) * math.log(nu / 2) - math.lgamma(nu / 2)
    dens = np.exp(log_c + nu * t - nu * s * s / 2)  # f_S(s) s, the measure in log s
    weight = dens * tw
    keep = weight > 1e-30 * weight.max()
    return sum(wk * normal(sk) for wk, sk in zip(weight[keep], s[keep]))


def central(f, x):
    h = H * max(1.0, abs(x))
    return (math.log(f(x + h)) - math.log(f(x - h))) / (2 * h)


def case(lower, upper, mean, sd, loading, nu):
    lower, upper, mean, sd, loading = (np.array(v, dtype=float) for v in
                                       (lower, upper, mean, sd, loading))
    n = len(upper)

    def p(lo=lower, up=upper, sd_=sd, ld=loading):
        return probability(lo, up, mean, sd_, ld, nu)

    out = {"logp": math.log(p()), "du": [], "dl": [], "dvar": [], "dload": []}
    for i in range(n):
        def with_vec(vec, x, i=i):
            v = vec.copy()
            v[i] = x
            return v
        out["du"].append(central(lambda x: p(up=with_vec(upper, x)), upper[i])
                         if np.isfinite(upper[i]) else 0.0)
        out["dl"].append(central(lambda x: p(lo=with_vec(lower, x)), lower[i])
                         if np.isfinite(lower[i]) else 0.0)
        # S_ii = v: sd_i = sqrt(v), l_i = l_i sd_i / sqrt(v).
        c = loading[i] * sd[i]
        out["dvar"].append(central(lambda v: p(sd_=with_vec(sd, math.sqrt(v)),
                                                ld=with_vec(loading, c / math.sqrt(v))),
                                   sd[i] ** 2))
        out["dload"].append(central(lambda x: p(ld=with_vec(loading, x)), loading[i]))
    return out


INF = float("inf")
CASES = [
    # lower, upper, mean, sd, loading, nu
    ([-0.5, -1.0], [1.2, 0.7], [0.1, -0.2], [1.2, 0.9], [0.7, 0.6], 0),
    ([-0.5, -INF], [1.2, 0.4], [0.0, 0.0], [1.0, 1.0], [0.8, -0.7], 0),
    ([-1.0, -0.5, -INF], [1.0, INF, 0.5], [0.2, 0.0, -0.1], [1.0, 2.0, 0.5], [0.6, 0.5, 0.7], 0),
    ([-INF] * 5, [0.5, 1.0, 0.0, 1.5, 0.3], [0.0] * 5, [1.0, 1.5, 0.8, 1.0, 1.2],
     [0.5, 0.6, 0.7, 0.4, 0.5], 0),
    ([-1.0] * 10, [0.5 + 0.1 * i for i in range(10)], [0.1 * (i % 3) for i in range(10)],
     [1.0 + 0.05 * i for i in range(10)], [0.3 + 0.05 * i for i in range(10)], 0),
    ([-INF] * 20, [1.0 + 0.05 * i for i in range(20)], [0.0] * 20, [1.0] * 20,
     [0.5 + 0.01 * i for i in range(20)], 0),
    ([-2.0] * 20, [2.0 - 0.05 * i for i in range(20)], [0.05 * (i % 4) for i in range(20)],
     [1.0 + 0.02 * i for i in range(20)], [0.2 + 0.02 * i for i in range(20)], 0),
    ([-0.5, -1.0], [1.2, 0.7], [0.1, -0.2], [1.2, 0.9], [0.7, 0.6], 3),
    ([-INF, -INF], [-1.5, -1.0], [0.0, 0.0], [1.0, 1.0], [0.6, 0.6], 1),
    ([-1.0, -0.5, -INF], [1.0, INF, 0.5], [0.2, 0.0, -0.1], [1.0, 2.0, 0.5], [0.6, 0.5, 0.7], 5),
    ([-INF] * 5, [0.5, 1.0, 0.0, 1.5, 0.3], [0.0] * 5, [1.0, 1.5, 0.8, 1.0, 1.2],
     [0.5, 0.6, 0.7, 0.4, 0.5], 4),
    ([-1.0] * 10, [0.5 + 0.1 * i for i in range(10)], [0.1 * (i % 3) for i in range(10)],
     [1.0 + 0.05 * i for i in range(10)], [0.3 + 0.05 * i for i in range(10)], 10),
    ([-INF] * 20, [1.0 + 0.05 * i for i in range(20)], [0.0] * 20, [1.0] * 20,
     [0.5 + 0.01 * i for i in range(20)], 7),
]


def mpmath_check():
    """The Gauss-Legendre inner integral against mpmath's adaptive one."""
    lower, upper, mean, sd, loading, _ = CASES[2]
    mpmath.mp.dps = 25
    a = [(x - m) / s for x, m, s in zip(lower, mean, sd)]
    b = [(x - m) / s for x, m, s in zip(upper, mean, sd)]

    def f(w):
        prod = mpmath.npdf(w)
        for ai, bi, li in zip(a, b, loading):
            q = mpmath.sqrt(1 - mpmath.mpf(li) ** 2)
            hi = mpmath.ncdf((bi - li * w) / q) if math.isfinite(bi) else 1
            lo = mpmath.ncdf((ai - li * w) / q) if math.isfinite(ai) else 0
            prod *= hi - lo
        return prod

    exact = mpmath.quad(f, [-mpmath.inf, 0, mpmath.inf])
    mine = probability(lower, upper, np.array(mean), np.array(sd), np.array(loading), 0)
    assert abs(mine / float(exact) - 1) < 1e-13, (mine, exact)


def number(x):
    if x == INF:
        return "kInf"
    if x == -INF:
        return "-kInf"
    return repr(float(x))


def vector(v):
    return "{" + ", ".join(number(x) for x in v) + "}"


def main():
    mpmath_check()
    print("// One-factor rectangles and their gradients of log P by central")
    print("// differences of one-factor integrals (gradient_references.py).")
    print("// lower, upper, mean, sd, loading, nu, log P, d upper, d lower,")
    print("// d S_ii, d loading.")
    for c in CASES:
        r = case(*c)
        print("{%s, %s, %s, %s, %s, %d, %r,\n %s,\n %s,\n %s,\n %s}," % (
            vector(c[0]), vector(c[1]), vector(c[2]), vector(c[3]), vector(c[4]), c[5],
            r["logp"], vector(r["du"]), vector(r["dl"]), vector(r["dvar"]),
            vector(r["dload"])))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
