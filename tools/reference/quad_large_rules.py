#!/usr/bin/python3
"""Selected nodes and weights of large Gauss rules at 50 digits.

For each rule and each selected index, Newton's method on the orthonormal
polynomials of the density (three-term recurrence in mpmath) from a
double-precision starting value; the index of the zero found is checked by
counting the sign changes of p_0 ... p_(n-1) there (the zeros of p_(n-1)
interlace with those of p_n), and the weight is the Christoffel number
1 / sum_j p_j(x)^2 (the densities have mass 1). Radau and Lobatto rules
take the zeros of the Gauss rule of the density times u, x or u(1-u) and
divide its weights by that factor's value over its mean.

The starting values come from libormid (ormid_gauss_rule), given as the
first argument; only the index check and the high-precision Newton decide
the values written. Writes tests/api/reference/gauss_large_rules_mp.inc, one
entry per node: family (ORMID_RULE_*), n, alf, bet, index, node, weight.

    /usr/bin/python3 tools/reference/quad_large_rules.py build/api/libormid.so
"""
import ctypes
import sys

import mpmath
import numpy as np

mpmath.mp.dps = 50
mpf = mpmath.mpf

JACOBI, LAGUERRE, HERMITE, RADAU_JACOBI, LOBATTO_JACOBI, RADAU_LAGUERRE = range(6)


def beta_coefficients(n, alf, bet):
    """Monic recurrence of u^alf (1-u)^bet on (0, 1)."""
    a, b = mpf(bet), mpf(alf)  # Jacobi on (-1, 1) with (1-x)^a (1+x)^b
    centre, spread = [], [mpf(0)]
    for k in range(n):
        s = 2 * k + a + b
        c = (b - a) / (a + b + 2) if k == 0 else (b * b - a * a) / (s * (s + 2))
        centre.append((1 + c) / 2)
    for k in range(1, n):
        s = 2 * k + a + b
        if k == 1:
            v = 4 * (1 + a) * (1 + b) / ((2 + a + b) ** 2 * (3 + a + b))
        else:
            v = 4 * k * (k + a) * (k + b) * (k + a + b) / (s * s * (s + 1) * (s - 1))
        spread.append(v / 4)
    return centre, spread


def gamma_coefficients(n, alf):
    alf = mpf(alf)
    return [2 * k + alf + 1 for k in range(n)], [mpf(0)] + [k * (k + alf) for k in range(1, n)]


def hermite_coefficients(n, alf):
    alf = mpf(alf)
    return [mpf(0)] * n, [mpf(0)] + [(k + (alf if k % 2 else 0)) / 2 for k in range(1, n)]


def evaluate(centre, root_spread, x):
    """p_n(x), p_n'(x), sum_{j<n} p_j(x)^2 and the sign changes of p_0..p_(n-1)."""
    n = len(centre)
    p_prev, p = mpf(0), mpf(1)
    d_prev, d = mpf(0), mpf(0)
    total, changes = mpf(0), 0
    for j in range(n):
        total += p * p
        if j > 0 and (p < 0) != (p_prev < 0):
            changes += 1
        beta_next = root_spread[j + 1]
        t = x - centre[j]
        p_next = (t * p - root_spread[j] * p_prev) / beta_next
        d_next = (t * d + p - root_spread[j] * d_prev) / beta_next
        p_prev, p, d_prev, d = p, p_next, d, d_next
    return p, d, total, changes


def rule(family, n, alf, bet):
    """Coefficients of the Gauss rule whose zeros are the free nodes, and the
    factor its weights are divided by."""
    if family == JACOBI:
        return beta_coefficients(n, alf, bet), None
    if family == LAGUERRE:
        return gamma_coefficients(n, alf), None
    if family == HERMITE:
        return hermite_coefficients(n, alf), None
    if family == RADAU_JACOBI:
        r = mpf(alf + 1) / (alf + bet + 2)
        return beta_coefficients(n, alf + 1, bet), lambda u: u / r
    if family == LOBATTO_JACOBI:
        A, B = mpf(alf + 1), mpf(bet + 1)
        r = A * B / ((A + B) * (1 + A + B))
        return beta_coefficients(n, alf + 1, bet + 1), lambda u: u * (1 - u) / r
    return gamma_coefficients(n, alf + 1), lambda x: x / (alf + 1)


def reference(family, n, alf, bet, guesses, indices):
    (centre, spread), factor = rule(family, n, alf, bet)
    root_spread = [mpmath.sqrt(v) for v in spread] + [mpf(1)]
    out = []
    for i in indices:
        x = mpf(float(guesses[i]))
        for _ in range(8):
            p, d, _, _ = evaluate(centre, root_spread, x)
            step = p / d
            x -= step
            if abs(step) < abs(x) * mpf(10) ** -45 or step == 0:
                break
        p, d, total, changes = evaluate(centre, root_spread, x)
        assert n - 1 - changes == i, (family, n, i, changes)
        weight = 1 / total
        if factor is not None:
            weight /= factor(x)
        out.append((i, x, weight))
        print(family, n, alf, bet, i, mpmath.nstr(x, 20), mpmath.nstr(weight, 20), flush=True)
    return out


CASES = [
    # family, n, alf, bet, indices
    (HERMITE, 1000, 0.0, 0.0, [0, 300, 420, 500, 501, 700, 999]),
    (HERMITE, 3001, 0.0, 0.0, [1000, 1300, 1500, 1501, 2999]),
    (HERMITE, 10000, 0.0, 0.0, [4500, 5000, 5001, 6000, 9999]),
    (HERMITE, 100000, 0.0, 0.0, [50000, 52000, 99999]),
    (HERMITE, 3001, 1.5, 0.0, [1400, 1499, 1500, 1501, 2000, 3000]),
    (LAGUERRE, 1000, 0.0, 0.0, [0, 1, 10, 100, 300, 999]),
    (LAGUERRE, 3000, -0.5, 0.0, [0, 1, 50, 500, 2999]),
    (LAGUERRE, 10000, 0.0, 0.0, [0, 5, 100, 1000, 9999]),
    (LAGUERRE, 10000, 2.5, 0.0, [0, 300, 5000]),
    (LAGUERRE, 100000, 0.0, 0.0, [0, 3000, 99999]),
    (JACOBI, 1000, 0.0, 0.0, [0, 1, 250, 500, 998, 999]),
    (JACOBI, 3000, -0.3, 1.5, [0, 1, 700, 1500, 2998, 2999]),
    (JACOBI, 10000, -0.3, 1.5, [0, 3, 2500, 5000, 9999]),
    (JACOBI, 100000, 0.5, -0.5, [0, 50000, 99999]),
    (RADAU_JACOBI, 3000, 0.2, 0.7, [0, 1500, 2999]),
    (LOBATTO_JACOBI, 3000, 0.2, 0.7, [0, 1500, 2999]),
    (RADAU_LAGUERRE, 3000, 0.3, 0.0, [0, 500, 2999]),
]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    pd = ctypes.POINTER(ctypes.c_double)
    lib.ormid_gauss_rule.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_double,
                                     ctypes.c_double, pd, pd, pd, pd]
    lines = ["// Generated by tools/reference/quad_large_rules.py (mpmath, Newton at 50",
             "// digits on the orthonormal recurrence); do not edit.",
             "// family, n, alf, bet, index, node, weight"]
    for family, n, alf, bet, indices in CASES:
        x, w = np.empty(n), np.empty(n)
        w0, w1 = ctypes.c_double(), ctypes.c_double()
        code = lib.ormid_gauss_rule(family, n, alf, bet, x.ctypes.data_as(pd),
                                    w.ctypes.data_as(pd), ctypes.byref(w0), ctypes.byref(w1))
        assert code == 0
        for i, node, weight in reference(family, n, alf, bet, x, indices):
            lines.append("{%d, %d, %s, %s, %d, %s, %s}," % (
                family, n, repr(alf), repr(bet), i, mpmath.nstr(node, 40, min_fixed=-5, max_fixed=5),
                weight_literal(weight)))
    with open("tests/api/reference/gauss_large_rules_mp.inc", "w") as f:
        f.write("\n".join(lines) + "\n")


def weight_literal(weight):
    """The weight as a C literal; one below the smallest normal double is
    written 0.0 (what the rule must give) with its value in a comment."""
    text = mpmath.nstr(weight, 40, min_fixed=-5, max_fixed=5)
    if weight < mpmath.mpf("2.2250738585072014e-308"):
        return "0.0 /* %s */" % mpmath.nstr(weight, 10)
    return text


if __name__ == "__main__":
    main()
