#!/usr/bin/python3
"""Student t probabilities and quantiles for fractional degrees of freedom,
for the tests of the lattice method and the quantiles with real df:

- one variable: P(T <= x) = 1 - I_{df/(df+x^2)}(df/2, 1/2) / 2 for x >= 0
  (and its mirror), the regularized incomplete beta function of mpmath to
  30 digits;
- equicorrelated variables (correlation lambda^2 of many_to_one in
  multiple_comparisons.py: groups of equal size give 1/2): the
  two-dimensional integral over the common normal and the chi scale;
- the equicoordinate two-sided quantile of such a vector, by bisection.

Writes python/tests/fractional_reference.py.
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from multiple_comparisons import bisect, many_to_one  # noqa: E402

mp.mp.dps = 30


def t_cdf(df, x):
    v, x = mp.mpf(df), mp.mpf(x)
    tail = mp.betainc(v / 2, mp.mpf(1) / 2, 0, v / (v + x * x), regularized=True) / 2
    return 1 - tail if x >= 0 else tail


UNIVARIATE = [(1.5, -2.0), (1.5, 0.7), (3.7, 3.0), (3.7, -0.3), (12.25, 1.96), (2.5, 8.0)]
# (variables, df, c, two_sided): P(|T_i| <= c) or P(T_i <= c), equicorrelated 1/2.
BOXES = [(3, 4.5, 2.0, True), (5, 9.3, 2.5, True), (4, 2.75, 1.0, False), (3, 17.6, 0.0, False)]
QUANTILES = [(0.95, 4, 7.3), (0.9, 3, 2.5)]   # (p, variables, df): two-sided


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                       "tests", "fractional_reference.py")
    lines = ['"""Student t values for fractional degrees of freedom (written by',
             'tools/reference/fractional_t.py; do not edit)."""', "",
             "# (df, x, P(T <= x))", "UNIVARIATE = ["]
    for df, x in UNIVARIATE:
        lines.append("    (%r, %r, %s)," % (df, x, mp.nstr(t_cdf(df, x), 17)))
    lines += ["]", "", "# (variables, df, c, two_sided, probability); correlation 1/2",
              "BOXES = ["]
    for k, df, c, two in BOXES:
        p = many_to_one(c, [5] * (k + 1), df, two)
        lines.append("    (%d, %r, %r, %r, %.14g)," % (k, df, c, two, p))
    lines += ["]", "", "# (p, variables, df, two-sided equicoordinate quantile); correlation 1/2",
              "QUANTILES = ["]
    for p, k, df in QUANTILES:
        q = bisect(lambda c: many_to_one(c, [5] * (k + 1), df, True), p, 0.5, 3.0)
        lines.append("    (%r, %d, %r, %.12g)," % (p, k, df, q))
        print(lines[-1], file=sys.stderr)
    lines += ["]", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
