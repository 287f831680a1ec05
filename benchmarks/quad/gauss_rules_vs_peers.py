#!/usr/bin/python3
"""Gauss rules of libormid against their peers, as ratios in one run.

For each family and size n = 10 .. 10^5 the script times libormid's
ormid_gauss_rule (O(n) from 64 nodes), the recurrence engine of
libormid-quad (dllJacobi, dllLaguerre, dllHermite: O(n^2)), scipy's
roots_jacobi, roots_genlaguerre and roots_hermite when scipy can be
imported, and numpy.polynomial's leggauss, laggauss and hermgauss (the
Legendre, Laguerre and Hermite rules, so those rows use alf = bet = 0).
Timings of one size are taken side by side in each round and the median of
the per-round ratios peer / libormid is printed (above 1: libormid is
faster). Growth exponents are the slopes of log time against log n over the
largest sizes each method ran; from them follows the ratio to expect
against an O(n) peer where none is installed.

    /usr/bin/python3 benchmarks/quad/gauss_rules_vs_peers.py [--rounds R] [--build DIR]
        [--without-scipy]
"""
import argparse
import ctypes
import math
import os
import statistics
import time

import warnings

import numpy as np
from numpy.polynomial import hermite, laguerre, legendre

try:
    from scipy import special as scipy_special
except ImportError:
    scipy_special = None

SIZES = (10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000)
ENGINE_LIMIT = 10000  # O(n^2): beyond this a round takes minutes
NUMPY_LIMIT = 1000    # companion-matrix eigenvalues, O(n^3)
FAMILIES = {"jacobi": 0, "laguerre": 1, "hermite": 2}


def bind_libormid(path):
    lib = ctypes.CDLL(path)
    pd = ctypes.POINTER(ctypes.c_double)
    lib.ormid_gauss_rule.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_double,
                                     ctypes.c_double, pd, pd, pd, pd]

    def rule(family, n, alf, bet):
        x, w = np.empty(n), np.empty(n)
        code = lib.ormid_gauss_rule(FAMILIES[family], n, alf, bet, x.ctypes.data_as(pd),
                                    w.ctypes.data_as(pd), None, None)
        assert code == 0
        return x, w
    return rule


def bind_engine(path):
    lib = ctypes.CDLL(path)
    pd = ctypes.POINTER(ctypes.c_double)

    def rule(family, n, alf, bet):
        x, w = np.empty(n), np.empty(n)
        d = [ctypes.byref(ctypes.c_double(v)) for v in (n, alf, bet)]
        out = (x.ctypes.data_as(pd), w.ctypes.data_as(pd))
        if family == "jacobi":
            lib.dllJacobi(d[0], d[1], d[2], *out)
        elif family == "laguerre":
            lib.dllLaguerre(d[0], d[1], *out)
        else:
            lib.dllHermite(d[0], d[1], *out)
        return x, w
    return rule


def scipy_rule(family, n, alf, bet):
    if family == "jacobi":  # (1-s)^a (1+s)^b on (-1, 1); u = (1+s)/2
        return scipy_special.roots_jacobi(n, bet, alf)
    if family == "laguerre":
        return scipy_special.roots_genlaguerre(n, alf)
    return scipy_special.roots_hermite(n)


def numpy_rule(family, n, alf, bet):
    return {"jacobi": legendre.leggauss, "laguerre": laguerre.laggauss,
            "hermite": hermite.hermgauss}[family](n)


def seconds(rule, args, budget=0.02):
    """Seconds per call, repeating the call until the budget is spent."""
    repeat, start = 0, time.perf_counter()
    while True:
        rule(*args)
        repeat += 1
        elapsed = time.perf_counter() - start
        if elapsed >= budget:
            return elapsed / repeat


def exponent(times):
    """Slope of log t against log n over the three largest sizes."""
    pts = [(math.log(n), math.log(t)) for n, t in sorted(times.items()) if t > 0][-3:]
    if len(pts) < 2:
        return float("nan")
    mx = sum(p[0] for p in pts) / len(pts)
    my = sum(p[1] for p in pts) / len(pts)
    return (sum((p[0] - mx) * (p[1] - my) for p in pts) /
            sum((p[0] - mx) ** 2 for p in pts))


def main():
    # numpy's rules overflow on the way for large n; their timings still count.
    warnings.simplefilter("ignore", RuntimeWarning)
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--build", default="build")
    parser.add_argument("--without-scipy", action="store_true",
                        help="leave scipy out even where it can be imported")
    parser.add_argument("--alf", type=float, default=0.0,
                        help="parameter of the scipy and libormid rows (numpy uses 0)")
    args = parser.parse_args()
    ours = bind_libormid(os.path.join(args.build, "api", "libormid.so"))
    peers = {"engine": bind_engine(os.path.join(args.build, "quad", "libormid-quad.so"))}
    use_scipy = scipy_special is not None and not args.without_scipy
    if use_scipy:
        peers["scipy"] = scipy_rule
    peers["numpy"] = numpy_rule
    limits = {"engine": ENGINE_LIMIT, "numpy": NUMPY_LIMIT, "scipy": max(SIZES)}
    print("ratio = peer time / libormid time, median of %d rounds; libormid time in ms"
          % args.rounds)
    if not use_scipy:
        print("(scipy left out: its columns are missing)")
    for family in FAMILIES:
        alf = args.alf
        bet = args.alf if family == "jacobi" else 0.0
        print("\n%s (alf = %g%s)" % (family, alf, ", bet = %g" % bet if family == "jacobi" else ""))
        print("%8s %12s" % ("n", "libormid ms") +
              "".join("%12s" % name for name in peers))
        own_times, peer_times = {}, {name: {} for name in peers}
        for n in SIZES:
            ratios = {name: [] for name in peers}
            mine = []
            for _ in range(args.rounds):
                t = seconds(ours, (family, n, alf, bet))
                mine.append(t)
                for name, rule in peers.items():
                    if n <= limits[name]:
                        pa = (family, n, 0.0, 0.0) if name == "numpy" else (family, n, alf, bet)
                        if name == "numpy":
                            t = seconds(ours, pa)  # numpy's rows are alf = bet = 0
                        tp = seconds(rule, pa, budget=0.0)
                        ratios[name].append(tp / t)
                        peer_times[name][n] = tp
            own_times[n] = statistics.median(mine)
            print("%8d %12.4f" % (n, 1e3 * own_times[n]) + "".join(
                "%12.3g" % statistics.median(ratios[name]) if ratios[name] else "%12s" % "-"
                for name in peers))
        line = "exponent %12.2f" % exponent({n: t for n, t in own_times.items() if n >= 1000})
        for name in peers:
            line += "%12.2f" % exponent(peer_times[name])
        print(line)
    print("\nAn O(n) peer keeps its ratio to libormid at every large size; an O(n^p) peer's")
    print("ratio grows like n^(p-1) (p about 2 for the recurrence engine and for banded")
    print("eigenvalue solvers, 3 for companion-matrix eigenvalues).")


if __name__ == "__main__":
    main()
