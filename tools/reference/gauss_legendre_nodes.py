#!/usr/bin/env python3
"""Negative half of the 6-, 12- and 20-point Gauss-Legendre rules on [-1, 1].

Computes the nodes and weights at 50 significant digits with mpmath and
prints each as the shortest double that reproduces the correctly rounded
value, from the node nearest -1 toward 0. These are the constants of the
bivariate normal orthant routine.
"""
import mpmath

mpmath.mp.dps = 50


def rule(n):
    nodes = []
    for i in range(1, n // 2 + 1):
        # Chebyshev-like start, then Newton on P_n.
        x = -mpmath.cos(mpmath.pi * (i - mpmath.mpf(1) / 4) / (n + mpmath.mpf(1) / 2))
        for _ in range(100):
            p = mpmath.legendre(n, x)
            dp = n * (x * p - mpmath.legendre(n - 1, x)) / (x * x - 1)
            step = p / dp
            x -= step
            if abs(step) < mpmath.mpf(10) ** -45:
                break
        dp = n * (x * mpmath.legendre(n, x) - mpmath.legendre(n - 1, x)) / (x * x - 1)
        w = 2 / ((1 - x * x) * dp * dp)
        nodes.append((x, w))
    return nodes


for n in (6, 12, 20):
    print(f"// {n}-point rule")
    for x, w in rule(n):
        print(f"  {{{repr(float(x))}, {repr(float(w))}}},")
