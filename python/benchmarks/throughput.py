#!/usr/bin/env python3
"""Throughput of the Python package, as ratios within one run.

1. Rows per second of a batch of rectangles (n = 5 and 10, normal and t,
   tolerance 1e-4): the library's batch on one thread (the reference), on
   every core, and through ormid.dask on local clusters of 2 and 4 worker
   processes; each as a ratio to the one-thread call. Every result is
   checked to be the one-thread result to the bit.
2. The cost of the Python layer for one small rectangle: ormid.mvn_cdf per
   call against the bare library call (the same batch function, structs
   built once, called through ctypes), as a ratio and in microseconds
   (target: at most 20 us over the library call).
3. Sobol points per second: the bare fill call, the generator writing
   into a given array (out=) and allocating its output, as ratios.

usage: throughput.py [--rows 100000] [--rounds 1] [--skip-dask]
(run with /usr/bin/python3, the package on PYTHONPATH or installed)
"""
import argparse
import ctypes
import statistics
import time

import numpy as np

import ormid
from ormid import _native

PROBLEMS = [(5, None), (5, 8), (10, None), (10, 8)]   # (n, df); df None: normal
TOLERANCE = 1e-4
SEED = 20261221


def rectangles(rows, n):
    rng = np.random.default_rng(n)
    lower = rng.uniform(-3, 0, size=(rows, n))
    return lower, lower + rng.uniform(0.5, 4, size=(rows, n))


def covariance(n):
    """Correlation 1/2 between neighbours' neighbours, unequal variances."""
    index = np.arange(n)
    corr = 0.5 ** np.abs(index[:, None] - index[None, :])
    sd = np.linspace(0.5, 2.0, n)
    return corr * np.outer(sd, sd)


def solve(module, n, df, lower, upper, **options):
    arguments = dict(cov=covariance(n), abseps=TOLERANCE, seed=SEED, **options)
    if df is None:
        return module.mvn_cdf(upper, lower=lower, **arguments)
    return module.mvt_cdf(upper, lower=lower, df=df, **arguments)


def timed(function, rounds):
    """(median seconds, last result) over the rounds."""
    seconds, result = [], None
    for _ in range(rounds):
        start = time.perf_counter()
        result = function()
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds), result


def batch_throughput(rows, rounds, dask_workers):
    print("batch of %d rows, tolerance %g; rows per second and ratio to one thread" %
          (rows, TOLERANCE))
    clusters = {}
    if dask_workers:
        import distributed

        for workers in dask_workers:
            cluster = distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                               processes=True, dashboard_address=":0",
                                               silence_logs=40)
            clusters[workers] = (cluster, distributed.Client(cluster, set_as_default=False))
    try:
        for n, df in PROBLEMS:
            lower, upper = rectangles(rows, n)
            name = "n=%d %s" % (n, "normal" if df is None else "t(%d)" % df)
            one, reference = timed(lambda: solve(ormid, n, df, lower, upper, threads=1), rounds)
            lines = [("1 thread", one, True)]
            every, result = timed(lambda: solve(ormid, n, df, lower, upper, threads=0), rounds)
            lines.append(("all threads", every, same(result, reference)))
            for workers, (_, client) in clusters.items():
                lines.append(dask_line(client, workers, n, df, lower, upper, rounds, reference))
            for label, seconds, identical in lines:
                print("  %-18s %-14s %10.0f rows/s  x%5.2f  %s" % (
                    name, label, rows / seconds, one / seconds,
                    "bit-identical" if identical else "DIFFERS"))
    finally:
        for cluster, client in clusters.values():
            client.close()
            cluster.close()


def dask_line(client, workers, n, df, lower, upper, rounds, reference):
    import dask.array as da
    import ormid.dask

    chunk = -(-len(upper) // (8 * workers))
    lazy = lambda: solve(ormid.dask, n, df, da.from_array(lower, chunks=(chunk, n)),
                         da.from_array(upper, chunks=(chunk, n)), threads=1)
    seconds, result = timed(lambda: lazy().compute(scheduler=client), rounds)
    return ("dask %d workers" % workers, seconds, same(result, reference))


def same(a, b):
    return (a.value.tobytes() == b.value.tobytes() and a.error.tobytes() == b.error.tobytes()
            and np.array_equal(a.status, b.status))


def call_overhead(repeats=2000):
    """Seconds per call: ormid.mvn_cdf for one trivariate rectangle, and the
    library's batch function for the same row with everything prepared."""
    upper, lower, corr = np.array([1.0, 0.5, 2.0]), np.array([-1.0, -2.0, 0.0]), 0.5
    packed = np.full(3, corr)
    value, error = np.empty(1), np.empty(1)
    status, evaluations = np.empty(1, np.intc), np.empty(1, np.int64)
    problem = _native.problem()
    problem.dimension, problem.correlation = 3, packed.ctypes.data
    options = _native.options()
    options.abseps, options.threads = 1e-3, 1
    batch = _native.batch()
    batch.rows, batch.lower, batch.upper = 1, lower.ctypes.data, upper.ctypes.data
    batch.value, batch.error = value.ctypes.data, error.ctypes.data
    batch.status, batch.evaluations = status.ctypes.data, evaluations.ctypes.data
    context = _native.context_create(SEED, None)
    arguments = (context, ctypes.byref(problem), ctypes.byref(batch), ctypes.byref(options))

    def bare():
        for _ in range(repeats):
            _native.probability_batch(*arguments)

    def package():
        for _ in range(repeats):
            ormid.mvn_cdf(upper, lower=lower, corr=corr, abseps=1e-3, seed=SEED, threads=1)

    rounds = [(timed(bare, 1)[0], timed(package, 1)[0]) for _ in range(7)]
    _native.context_free(context)
    c_call = statistics.median(r[0] for r in rounds) / repeats
    python_call = statistics.median(r[1] for r in rounds) / repeats
    print("one trivariate rectangle: library call %.1f us, ormid.mvn_cdf %.1f us; "
          "Python layer adds %.1f us, x%.2f the library call"
          % (c_call * 1e6, python_call * 1e6, (python_call - c_call) * 1e6,
             python_call / c_call))


def sobol_rate(count=100000, rounds=20):
    """Points per second of Sobol blocks of ``count`` six-dimensional
    points: the bare fill call, the generator writing into one array
    (``out=``), and the generator allocating each block."""
    points = np.empty((count, 6))
    handle = _native.sobol_create(6, None)
    written = ctypes.c_size_t(0)

    def bare():
        _native.sobol_skip(handle, 0)
        _native.sobol_fill(handle, count, points.ctypes.data, ctypes.byref(written))

    generator = ormid.Sobol(6)

    def into():
        generator.skip_to(0)
        generator.next(out=points)

    def allocating():
        generator.skip_to(0)
        generator.next(count)

    times = {name: timed(function, rounds)[0] for name, function in
             (("bare", bare), ("out", into), ("allocating", allocating))}
    _native.sobol_free(handle)
    print("Sobol blocks of %d points: library %.3g points/s; Sobol.next(out=) x%.2f of it, "
          "Sobol.next(count) x%.2f" % (count, count / times["bare"], times["bare"] / times["out"],
                                       times["bare"] / times["allocating"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--skip-dask", action="store_true")
    options = parser.parse_args()
    print("library %s (%s)" % (ormid.library_path, ormid.library_source))
    call_overhead()
    sobol_rate()
    batch_throughput(options.rows, options.rounds, () if options.skip_dask else (2, 4))


if __name__ == "__main__":
    main()
