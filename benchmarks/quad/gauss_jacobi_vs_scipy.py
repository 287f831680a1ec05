#!/usr/bin/python3
"""Gauss-Jacobi rules of libormid-quad against scipy.special.roots_jacobi.

Times dllJacobi (through ctypes on each library given) and roots_jacobi
for the same number of points, side by side in each round, and prints the
median time of each and the median of the per-round ratios to scipy. The
machine may be shared: only ratios taken within one round are compared.
Give two builds of the library to compare them in the same run.

    /usr/bin/python3 benchmarks/quad/gauss_jacobi_vs_scipy.py [--rounds R] [LIBRARY ...]

The library defaults to build/quad/libormid-quad.so.
"""
import argparse
import ctypes
import statistics
import time

import numpy as np
from scipy.special import roots_jacobi

SIZES = (100, 1000, 3000)
ALF, BET = -0.3, 1.5  # beta density u^alf (1-u)^bet


def bind(path):
    lib = ctypes.CDLL(path)
    pd = ctypes.POINTER(ctypes.c_double)
    lib.dllJacobi.argtypes = [pd, pd, pd, pd, pd]

    def rule(n):
        x = np.empty(n)
        w = np.empty(n)
        args = [ctypes.c_double(v) for v in (n, ALF, BET)]
        lib.dllJacobi(*(ctypes.byref(a) for a in args), x.ctypes.data_as(pd),
                      w.ctypes.data_as(pd))
        return x, w

    return rule


def scipy_rule(n):
    # Weight (1-s)^a (1+s)^b on (-1, 1); u = (1+s)/2 gives u^b (1-u)^a.
    return roots_jacobi(n, BET, ALF)


def seconds(rule, n, repeat):
    start = time.perf_counter()
    for _ in range(repeat):
        rule(n)
    return (time.perf_counter() - start) / repeat


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("libraries", nargs="*", default=["build/quad/libormid-quad.so"])
    options = parser.parse_args()
    rules = [bind(path) for path in options.libraries]

    print(f"Gauss-Jacobi, alf = {ALF}, bet = {BET}; medians of {options.rounds} rounds")
    for index, path in enumerate(options.libraries):
        print(f"  library {index}: {path}")
    header = f"{'n':>6} {'scipy ms':>10}"
    for index in range(len(rules)):
        header += f" {f'lib {index} ms':>10} {f'lib {index}/scipy':>13}"
    print(header)
    for n in SIZES:
        repeat = max(1, 300 // n)
        theirs = []
        ours = [[] for _ in rules]
        ratios = [[] for _ in rules]
        for _ in range(options.rounds):
            b = seconds(scipy_rule, n, repeat)
            theirs.append(b)
            for index, rule in enumerate(rules):
                a = seconds(rule, n, repeat)
                ours[index].append(a)
                ratios[index].append(a / b)
        line = f"{n:>6} {1e3 * statistics.median(theirs):>10.3f}"
        for index in range(len(rules)):
            line += (f" {1e3 * statistics.median(ours[index]):>10.3f}"
                     f" {statistics.median(ratios[index]):>13.3f}")
        print(line)
    # The same rules: identical nodes and weights, which agree with scipy's
    # nodes to its accuracy.
    x, w = rules[0](1000)
    for rule in rules[1:]:
        y, v = rule(1000)
        print(f"identical to library 0 at n = 1000: {bool(np.array_equal(x, y) and np.array_equal(w, v))}")
    s, _ = scipy_rule(1000)
    print(f"max |node difference| to scipy at n = 1000: {np.max(np.abs(x - (1 + s) / 2)):.2e}")


if __name__ == "__main__":
    main()
