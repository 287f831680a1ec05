"""Numerical tools of the reference values, written against the standard
library, numpy and mpmath only: the normal distribution function from
erfc, one-dimensional quadrature by mpmath's tanh-sinh rule, root
bracketing by regula falsi with the Illinois halving, and the Gauss rule of the
standard normal density from numpy's Hermite module. None of it shares
code with the library under test."""
import math

import mpmath
import numpy as np

_erfc = np.frompyfunc(math.erfc, 1, 1)


def ndtr(x):
    """P(Z <= x) for a standard normal Z, elementwise, accurate in both
    tails (erfc of the reflected argument)."""
    x = np.asarray(x, float)
    out = 0.5 * np.asarray(_erfc(-x / math.sqrt(2.0)), float)
    return float(out) if out.ndim == 0 else out


def quad(f, a, b, tolerance=1e-13):
    """The integral of the real function f over (a, b), a or b may be
    infinite, to about `tolerance` (relative and absolute)."""
    with mpmath.workdps(20):
        value = mpmath.quad(lambda x: f(float(x)), [a, b], error=False,
                            maxdegree=10)
    return float(value)


def brentq(f, a, b, xtol=1e-12):
    """A root of f in the bracket [a, b] (f(a) and f(b) of opposite signs),
    by bisection down to a bracket narrow enough for a safe secant step."""
    fa, fb = f(a), f(b)
    if fa == 0:
        return a
    if fb == 0:
        return b
    if (fa > 0) == (fb > 0):
        raise ValueError("f(a) and f(b) must have opposite signs")
    while b - a > xtol:
        # Regula falsi with the Illinois halving keeps the bracket and
        # converges superlinearly for the smooth probabilities used here.
        m = b - fb * (b - a) / (fb - fa)
        if not a < m < b:
            m = 0.5 * (a + b)
        fm = f(m)
        if fm == 0:
            return m
        if (fm > 0) == (fb > 0):
            b, fb = m, fm
            fa *= 0.5
        else:
            a, fa = m, fm
            fb *= 0.5
        if abs(fm) < 1e-16:
            return m
    return 0.5 * (a + b)


def normal_gauss_rule(n):
    """Nodes and weights of the n-point Gauss rule of the standard normal
    density (weights summing to 1)."""
    z, w = np.polynomial.hermite_e.hermegauss(n)
    return z, w / math.sqrt(2 * math.pi)


def lbeta(a, b):
    return math.lgamma(a) + math.lgamma(b) - math.lgamma(a + b)
