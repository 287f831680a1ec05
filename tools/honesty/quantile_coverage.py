#!/usr/bin/python3
"""How often the quantile's error covers its actual error, for Student t
and normal equicoordinate quantiles, over many seeds.

The references are the one- and two-dimensional integrals of
tests/api/reference/equicorrelated_quantiles.py (equicorrelated variables,
independent of the integrators). For each case and seed 1..N it prints the
status-0 count, how many status-0 quantiles lie beyond their error, the
worst ratio of actual to stated error, and how many status-1 errors miss.

    ORMID_LIBRARY=build/api PYTHONPATH=python \\
        tools/honesty/quantile_coverage.py [seeds]
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "api", "reference"))

import equicorrelated_quantiles as reference  # noqa: E402
import ormid  # noqa: E402

CASES = [  # n, rho, df (0: normal), tail, p, releps
    (3, 0.5, 5, "lower", 0.05, 0.0),
    (3, 0.5, 5, "lower", 1e-3, 0.0),
    (3, 0.5, 3, "lower", 1e-3, 1e-3),
    (5, 0.3, 10, "both", 0.95, 0.0),
    (4, 0.5, 1, "lower", 0.01, 0.0),
    (6, 0.5, 20, "both", 0.99, 0.0),
    (3, 0.5, 0, "lower", 0.05, 0.0),
    (3, 0.5, 0, "lower", 1e-3, 1e-3),
]


def main():
    seeds = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    for n, rho, df, tail, p, releps in CASES:
        low = -40.0 if tail == "lower" else 0.0
        q = reference.root(lambda x: reference.probability(x, n, rho, df, tail) - p, low, 40.0)
        met = beyond = uncovered = 0
        worst = 0.0
        for seed in range(1, seeds + 1):
            if df:
                r = ormid.mvt_quantile(p, corr=rho, dim=n, df=df, tail=tail, seed=seed,
                                       releps=releps)
            else:
                r = ormid.mvn_quantile(p, corr=rho, dim=n, tail=tail, seed=seed, releps=releps)
            actual = abs(float(r) - q)
            if r.status == 0:
                met += 1
                ratio = actual / r.error if r.error > 0 else float("inf")
                worst = max(worst, ratio)
                beyond += ratio > 1
            else:
                uncovered += actual > r.error
        print(f"n {n} rho {rho} df {df or 'inf'} {tail} p {p} releps {releps}: q {q:.8f}, "
              f"status 0 {met}/{seeds}, beyond {beyond}, worst {worst:.2f}, "
              f"status 1 uncovered {uncovered}", flush=True)


if __name__ == "__main__":
    main()
