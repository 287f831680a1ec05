#!/usr/bin/python3
"""Gauss-Jacobi rules of libormid-quad against scipy.special.roots_jacobi.

Times dllJacobi (through ctypes on the built library) and roots_jacobi for
the same number of points, side by side in each round, and prints the
median time of each and the median of the per-round ratios. The machine
may be shared: only ratios taken within one round are compared.

    /usr/bin/python3 benchmarks/quad/gauss_jacobi_vs_scipy.py [build/quad/libormid-quad.so] [rounds]
"""
import ctypes
import statistics
import sys
import time

import numpy as np
from scipy.special import roots_jacobi

SIZES = (100, 1000, 3000)
ALF, BET = -0.3, 1.5  # beta density u^alf (1-u)^bet


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "build/quad/libormid-quad.so"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    lib = ctypes.CDLL(path)
    pd = ctypes.POINTER(ctypes.c_double)
    lib.dllJacobi.argtypes = [pd, pd, pd, pd, pd]

    def ormid_rule(n):
        x = np.empty(n)
        w = np.empty(n)
        args = [ctypes.c_double(v) for v in (n, ALF, BET)]
        lib.dllJacobi(*(ctypes.byref(a) for a in args), x.ctypes.data_as(pd),
                      w.ctypes.data_as(pd))
        return x, w

    def scipy_rule(n):
        # Weight (1-s)^a (1+s)^b on (-1, 1); u = (1+s)/2 gives u^b (1-u)^a.
        return roots_jacobi(n, BET, ALF)

    print(f"Gauss-Jacobi, alf = {ALF}, bet = {BET}; medians of {rounds} rounds")
    print(f"{'n':>6} {'ormid ms':>10} {'scipy ms':>10} {'ormid/scipy':>12}")
    for n in SIZES:
        repeat = max(1, 300 // n)
        ours, theirs, ratios = [], [], []
        for _ in range(rounds):
            start = time.perf_counter()
            for _ in range(repeat):
                ormid_rule(n)
            a = (time.perf_counter() - start) / repeat
            start = time.perf_counter()
            for _ in range(repeat):
                scipy_rule(n)
            b = (time.perf_counter() - start) / repeat
            ours.append(a)
            theirs.append(b)
            ratios.append(a / b)
        print(f"{n:>6} {1e3 * statistics.median(ours):>10.3f} "
              f"{1e3 * statistics.median(theirs):>10.3f} {statistics.median(ratios):>12.3f}")
    # The same rule: nodes agree with scipy's to its accuracy.
    x, _ = ormid_rule(1000)
    s, _ = scipy_rule(1000)
    print(f"max |node difference| at n = 1000: {np.max(np.abs(x - (1 + s) / 2)):.2e}")


if __name__ == "__main__":
    main()
