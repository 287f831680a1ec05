"""Seeds and streams: results identical to the bit for a given seed,
whatever the threads and however a batch is split; seed 0 reproduces the
five host libraries' first call."""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import ormid
from conftest import random_covariance


def batch(rows, n, seed=0):
    rng = np.random.default_rng(seed)
    lower = rng.uniform(-3, 0, size=(rows, n))
    upper = lower + rng.uniform(0.5, 4, size=(rows, n))
    return lower, upper


def same_bits(a, b):
    return np.array_equal(np.asarray(a).view(np.uint64), np.asarray(b).view(np.uint64))


@pytest.mark.parametrize("method,df", [("lattice", None), ("lattice", 4), ("crude", 4),
                                       ("korobov", 4), ("spherical", 4)])
def test_threads_do_not_change_a_bit(method, df):
    lower, upper = batch(60, 5)
    cov = random_covariance(5, seed=2)
    results = []
    for threads in (1, 2, 3, 8):
        if df is None:
            results.append(ormid.mvn_cdf(upper, lower, cov=cov, seed=123, threads=threads))
        else:
            results.append(ormid.mvt_cdf(upper, lower, cov=cov, df=df, method=method,
                                         seed=123, threads=threads, maxpts=20000))
    for other in results[1:]:
        assert same_bits(other.value, results[0].value)
        assert same_bits(other.error, results[0].error)
        np.testing.assert_array_equal(other.status, results[0].status)


def test_chunks_with_their_first_row_equal_the_whole_batch():
    lower, upper = batch(100, 6, seed=3)
    whole = ormid.mvn_cdf(upper, lower, corr=0.3, seed=77)
    for bounds in ([0, 100], [0, 37, 38, 100], [0, 10, 50, 99, 100]):
        parts = [ormid.mvn_cdf(upper[a:b], lower[a:b], corr=0.3, seed=77, first_row=a,
                               threads=1)
                 for a, b in zip(bounds, bounds[1:])]
        assert same_bits(np.concatenate([p.value for p in parts]), whole.value)
        assert same_bits(np.concatenate([p.error for p in parts]), whole.error)


def test_a_seed_reproduces_and_different_seeds_differ():
    lower, upper = batch(5, 4)
    first = ormid.mvn_cdf(upper, lower, corr=0.2, seed=2024)
    again = ormid.mvn_cdf(upper, lower, corr=0.2, seed=2024)
    other = ormid.mvn_cdf(upper, lower, corr=0.2, seed=2025)
    assert same_bits(first.value, again.value)
    assert not same_bits(first.value, other.value)
    assert first.seed == 2024


def test_seed_none_draws_a_fresh_seed_that_reproduces_the_result():
    lower, upper = batch(4, 4)
    drawn = [ormid.mvn_cdf(upper, lower, corr=0.2) for _ in range(3)]
    seeds = [result.seed for result in drawn]
    assert len(set(seeds)) == 3 and all(0 <= s < 2**64 for s in seeds)
    replay = ormid.mvn_cdf(upper, lower, corr=0.2, seed=seeds[1])
    assert same_bits(replay.value, drawn[1].value)


def test_rows_do_not_depend_on_their_neighbours():
    lower, upper = batch(20, 5, seed=9)
    whole = ormid.mvn_cdf(upper, lower, corr=0.4, seed=5)
    reordered = ormid.mvn_cdf(upper[::-1], lower[::-1], corr=0.4, seed=5)
    # Row r uses stream r: reversing the rows moves the streams, not the data.
    assert not same_bits(reordered.value[::-1], whole.value)
    single = ormid.mvn_cdf(upper[7], lower[7], corr=0.4, seed=5, first_row=7)
    assert same_bits(single.value, whole.value[7])


# One call of a batch export of libormid-mvt in a fresh process, by the
# host convention (every argument a double by address).
HOST_FIRST_CALL = r"""
import ctypes, json, os, sys
folder, name, nu = sys.argv[1], sys.argv[2], float(sys.argv[3])
lib = ctypes.CDLL(os.path.join(folder, "libormid-mvt.so"), mode=os.RTLD_LOCAL)
d = lambda *v: (ctypes.c_double * len(v))(*v)
err, val, st = d(0), d(0), d(0)
args = [d(1), d(4), d(nu), d(-1.0, -2.0, 0.0, -0.5), d(1.0, 0.5, 2.0, 0.0), d(2, 2, 2, 0),
        d(0.3, 0.2, -0.1, 0.4, 0.1, 0.25)]
if name == "dllqrsvnmvt":
    args.append(d(0, 0, 0, 0))
getattr(lib, name)(*(args + [d(20000), d(1e-4), d(0), err, val, st]))
print(json.dumps([val[0].hex(), err[0].hex(), int(st[0])]))
"""


@pytest.mark.parametrize("method,library_name,df", [
    ("lattice", "dllqrsvnmvt", 0), ("lattice", "dllqrsvnmvt", 5), ("crude", "dllranmvt", 5),
    ("korobov", "dllkromvt", 5), ("subregion", "dllsadmvt", 5), ("spherical", "dllsphmvt", 5)])
def test_seed_zero_gives_the_host_librarys_first_call(method, library_name, df):
    """The first call in a fresh process of libormid-mvt and the package's
    call with seed 0 agree to the bit."""
    folder = os.environ.get("ORMID_LIBRARY_DIRS")
    if not folder:
        pytest.skip("ORMID_LIBRARY_DIRS (the folder of libormid-mvt.so) not set")
    host = json.loads(subprocess.run(
        [sys.executable, "-c", HOST_FIRST_CALL, folder, library_name, str(df)], check=True,
        capture_output=True, text=True).stdout)
    corr = np.eye(4)
    corr[np.tril_indices(4, -1)] = [0.3, 0.2, -0.1, 0.4, 0.1, 0.25]
    corr = np.tril(corr) + np.tril(corr, -1).T
    limits = dict(upper=[1.0, 0.5, 2.0, 0.0], lower=[-1.0, -2.0, 0.0, -np.inf], corr=corr)
    options = dict(method=method, maxpts=20000, abseps=1e-4, seed=0, error_rule="library")
    if df == 0:
        ours = ormid.mvn_cdf(**limits, **options)
    else:
        ours = ormid.mvt_cdf(**limits, df=df, **options)
    assert [float(ours.value).hex(), float(ours.error).hex(), int(ours.status)] == host


THREAD_COUNT = r"""
import os, numpy as np, ormid
from ormid import _cancellable
seen = []
report = _cancellable.Progress.report
def counting(self, done, total):
    seen.append(len(os.listdir("/proc/self/task")))
    return report(self, done, total)
_cancellable.Progress.report = counting
lower = np.random.default_rng(1).uniform(-2, -0.5, size=(64, 12))
def run(threads):
    seen.clear()
    before = len(os.listdir("/proc/self/task"))
    ormid.mvn_cdf(lower + 2, lower, corr=0.3, abseps=0, maxpts=20000, seed=1, threads=threads)
    return max(seen) - before
print(run(8), run(1), run(3))
"""


def test_the_thread_count_asked_for_is_the_one_used():
    """Threads beyond the caller's and the package's helper, at their most,
    while batches run: 8, then 1 and 3 (a context that once ran 8 must not
    run a later batch on 8)."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(ormid.__file__)))
    done = subprocess.run([sys.executable, "-c", THREAD_COUNT], env=env, check=True,
                          capture_output=True, text=True)
    eight, one, three = (int(x) for x in done.stdout.split())
    # At most the workers asked for plus the helper (a thread that has just
    # ended may still be counted in the baseline, never more).
    assert 4 < eight <= 1 + 8 and one <= 1 + 1 and three <= 1 + 3
