#!/usr/bin/python3
"""Critical values and p-values of many-to-one (Dunnett) and all-pairs
(Tukey) comparisons by one- and two-dimensional integrals, for the tests of
ormid.dunnett, ormid.tukey and their p-values. No code in common with the
library: Gauss-Legendre rules of numpy, the normal distribution function
from math.erfc, and the chi density from math.lgamma.

Many-to-one: with groups of sizes n_0 (the control), n_1, ..., n_k, the
statistics T_i = (mean_i - mean_0) / (s sqrt(1/n_i + 1/n_0)) have the
correlations lambda_i lambda_j, lambda_i = sqrt(n_i / (n_i + n_0)). So
T_i = (lambda_i Z + sqrt(1 - lambda_i^2) E_i) / S with independent standard
normals Z, E_i and S = sqrt(chi2_df / df), and

    P(T_i <= c for all i)
        = E_S  int phi(z) prod_i Phi((c S - lambda_i z) / sqrt(1 - lambda_i^2)) dz,

and for |T_i| <= c the product of Phi(u_i) - Phi(l_i) with -c S in l_i.

All pairs, equal sizes: the range of k standard normals has
P(range <= w) = k int phi(z) (Phi(z) - Phi(z - w))^(k-1) dz, and the
studentized range divides the range by S.

Each integral is taken with Gauss-Legendre rules of 400 nodes on z in
[-10, 10] and on S over 14 standard deviations of its law on both sides of
its mode, and checked against rules of 800 nodes (they agree to 1e-12).
The quantiles are solved by bisection to 1e-12.
Writes python/tests/comparison_reference.py.
"""
import math
import os
import sys

import numpy as np

_PHI = np.frompyfunc(lambda x: 0.5 * math.erfc(-x / math.sqrt(2)), 1, 1)


def phi_cdf(x):
    return _PHI(x).astype(np.float64)


def rule(a, b, nodes):
    x, w = np.polynomial.legendre.leggauss(nodes)
    return 0.5 * (b - a) * x + 0.5 * (b + a), 0.5 * (b - a) * w


def over_scale(df, inner, nodes):
    """E inner(S) (inner takes an array of S), S = sqrt(chi2_df / df);
    df None: S = 1."""
    if df is None:
        return float(inner(np.array([1.0]))[0])
    v = float(df)
    spread = 1 / math.sqrt(2 * v)
    s, w = rule(max(1e-9, 1 - 14 * spread), 1 + 14 * spread + 14 / v, nodes)
    log_density = (math.log(2) + (v / 2) * math.log(v / 2) - math.lgamma(v / 2)
                   + (v - 1) * np.log(s) - v * s * s / 2)
    return float((w * np.exp(log_density) * inner(s)).sum())


def many_to_one(c, sizes, df, two_sided, nodes=400):
    n0 = float(sizes[0])
    lam = np.sqrt(np.array(sizes[1:], float) / (np.array(sizes[1:], float) + n0))
    z, wz = rule(-10.0, 10.0, nodes)
    density = np.exp(-z * z / 2) / math.sqrt(2 * math.pi)

    def given_scale(s):
        product = np.ones((s.size, z.size))
        for l in lam:
            r = math.sqrt(1 - l * l)
            upper = phi_cdf((c * s[:, None] - l * z[None, :]) / r)
            if two_sided:
                upper = upper - phi_cdf((-c * s[:, None] - l * z[None, :]) / r)
            product *= upper
        return (product * (density * wz)[None, :]).sum(axis=1)
    return over_scale(df, given_scale, nodes)


def studentized_range(q, k, df, nodes=400):
    z, wz = rule(-10.0, 10.0, nodes)
    density = np.exp(-z * z / 2) / math.sqrt(2 * math.pi)
    base = phi_cdf(z)

    def given_scale(s):
        inside = base[None, :] - phi_cdf(z[None, :] - q * s[:, None])
        return k * ((inside ** (k - 1)) * (density * wz)[None, :]).sum(axis=1)
    return over_scale(df, given_scale, nodes)


def bisect(function, target, lo, hi):
    while function(hi) < target:
        hi *= 1.5
    while hi - lo > 1e-12:
        middle = (lo + hi) / 2
        if function(middle) < target:
            lo = middle
        else:
            hi = middle
    return (lo + hi) / 2


def checked(function, *arguments):
    coarse, fine = function(*arguments), function(*arguments, nodes=800)
    assert abs(coarse - fine) < 1e-12, (function.__name__, arguments, coarse, fine)
    return fine


DUNNETT = [  # (alpha, sizes, df, two_sided)
    (0.05, [10, 10, 10], 10, True),
    (0.05, [10] * 5, 20, True),
    (0.05, [10] * 5, None, True),
    (0.05, [10] * 10, 10, False),
    (0.05, [10] * 3, None, False),
    (0.01, [8] * 4, 21, True),
    (0.05, [20, 10, 10, 5], 41, True),   # unequal sizes
    (0.05, [12, 6, 9], 24, False),
]
TUKEY = [  # (alpha, groups, df)
    (0.05, 3, 10),
    (0.05, 5, 20),
    (0.05, 4, None),
    (0.01, 3, None),
    (0.05, 6, 30),
]
DUNNETT_P = [  # (statistic, sizes, df, two_sided)
    (2.5, [10] * 4, 20, True),
    (1.8, [15, 10, 10], None, False),
]
TUKEY_P = [  # (q, groups, df)
    (3.5, 4, 20),
    (4.2, 3, None),
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                       "tests", "comparison_reference.py")
    lines = ['"""Critical values and p-values of many-to-one and all-pairs comparisons',
             "from one- and two-dimensional integrals (written by",
             'tools/reference/multiple_comparisons.py; do not edit). df None: infinite."""',
             "", "# (alpha, sizes, df, two_sided, critical value)", "DUNNETT = ["]
    for alpha, sizes, df, two in DUNNETT:
        c = bisect(lambda c: many_to_one(c, sizes, df, two), 1 - alpha, 0.5, 3.0)
        checked(many_to_one, c, sizes, df, two)
        lines.append("    (%r, %r, %r, %r, %.12g)," % (alpha, sizes, df, two, c))
        print(lines[-1], file=sys.stderr)
    lines += ["]", "", "# (alpha, groups, df, critical studentized range)", "TUKEY = ["]
    for alpha, k, df in TUKEY:
        q = bisect(lambda q: studentized_range(q, k, df), 1 - alpha, 1.0, 5.0)
        checked(studentized_range, q, k, df)
        lines.append("    (%r, %d, %r, %.12g)," % (alpha, k, df, q))
        print(lines[-1], file=sys.stderr)
    lines += ["]", "", "# (statistic, sizes, df, two_sided, adjusted p-value)", "DUNNETT_P = ["]
    for t, sizes, df, two in DUNNETT_P:
        p = 1 - checked(many_to_one, t, sizes, df, two)
        lines.append("    (%r, %r, %r, %r, %.12g)," % (t, sizes, df, two, p))
    lines += ["]", "", "# (studentized range, groups, df, adjusted p-value)", "TUKEY_P = ["]
    for q, k, df in TUKEY_P:
        p = 1 - checked(studentized_range, q, k, df)
        lines.append("    (%r, %d, %r, %.12g)," % (q, k, df, p))
    lines += ["]", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
