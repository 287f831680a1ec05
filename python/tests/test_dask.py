"""Distributed batches on a local cluster of worker processes: the same
bits as the single-process call, whatever the chunking and the workers."""
import os
import pickle

import numpy as np
import pytest

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")

import ormid
import ormid.dask
from conftest import random_covariance

ROWS, N = 3000, 5


@pytest.fixture(scope="module")
def client():
    """Three worker processes, started and stopped here; they import the
    package from the source tree and find the library as this process does."""
    cluster = distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                       dashboard_address=":0", silence_logs=40)
    with distributed.Client(cluster) as client:
        yield client
    cluster.close()


@pytest.fixture(scope="module")
def problem():
    rng = np.random.default_rng(31)
    lower = rng.uniform(-3, 0, size=(ROWS, N))
    upper = lower + rng.uniform(0.5, 4, size=(ROWS, N))
    mean = rng.normal(scale=0.3, size=(ROWS, N))
    return lower, upper, mean, random_covariance(N, seed=4)


def bits(array):
    return np.asarray(array, dtype=np.float64).view(np.uint64)


@pytest.mark.parametrize("chunks", [(1000,), (137,), ((100, 1900, 1000),), (3000,)])
def test_every_chunking_gives_the_bits_of_the_single_process_call(client, problem, chunks):
    lower, upper, mean, cov = problem
    expected = ormid.mvn_cdf(upper, lower=lower, mean=mean, cov=cov, seed=2024)
    got = ormid.dask.mvn_cdf(da.from_array(upper, chunks=chunks + (N,)),
                             lower=da.from_array(lower, chunks=(250, N)),
                             mean=da.from_array(mean, chunks=(700, N)), cov=cov, seed=2024).compute()
    np.testing.assert_array_equal(bits(got.value), bits(expected.value))
    np.testing.assert_array_equal(bits(got.error), bits(expected.error))
    np.testing.assert_array_equal(got.status, expected.status)
    assert got.seed == 2024


def test_student_t_with_a_shared_mean_and_a_classic_method(client, problem):
    lower, upper, _, cov = problem
    mean = np.linspace(-0.2, 0.2, N)
    options = dict(df=6, method="korobov", seed=5, maxpts=20000)
    expected = ormid.mvt_cdf(upper[:900], lower=lower[:900], mean=mean, cov=cov, **options)
    got = ormid.dask.mvt_cdf(da.from_array(upper[:900], chunks=(200, 2)), lower=lower[:900], mean=mean,
                             cov=cov, **options).compute()
    np.testing.assert_array_equal(bits(got.value), bits(expected.value))


def test_workers_load_the_library_once_and_the_graph_does_not_carry_it(client, problem):
    lower, upper, _, cov = problem
    result = ormid.dask.mvn_cdf(da.from_array(upper, chunks=(300, N)), cov=cov, seed=1)
    # The standard pickle refuses ctypes handles and functions, and names
    # every module it refers to: the graph holds the block function by
    # reference and nothing of the loaded library.
    shipped = pickle.dumps(dict(result.value.__dask_graph__()))
    assert b"ormid.dask" in shipped and b"_native" not in shipped
    result.compute()

    def loaded():
        import ormid as package
        maps = open("/proc/self/maps").read()
        return os.getpid(), package.library_path, sorted(
            {line.split()[-1] for line in maps.splitlines() if line.endswith("/libormid.so")})

    seen = client.run(loaded)
    assert len(seen) == 3
    for pid, path, mapped in seen.values():
        assert pid != os.getpid()
        assert path == ormid.library_path and mapped == [os.path.realpath(path)]


def test_seed_none_is_drawn_once_for_the_whole_array(client, problem):
    lower, upper, _, cov = problem
    lazy = ormid.dask.mvn_cdf(da.from_array(upper[:400], chunks=100), cov=cov)
    first, second = lazy.compute(), lazy.compute()
    np.testing.assert_array_equal(bits(first.value), bits(second.value))
    expected = ormid.mvn_cdf(upper[:400], cov=cov, seed=lazy.seed)
    np.testing.assert_array_equal(bits(first.value), bits(expected.value))


def test_bad_shared_arguments_raise_before_any_task_runs(problem):
    _, upper, _, _ = problem
    rows = da.from_array(upper, chunks=(500, N))
    with pytest.raises(ValueError, match="cov: .*semidefinite"):
        ormid.dask.mvn_cdf(rows, cov=np.diag([1.0, 1.0, 1.0, 1.0, -1.0]))
    with pytest.raises(ValueError, match="cov is 3 x 3"):
        ormid.dask.mvn_cdf(rows, cov=np.eye(3))
    with pytest.raises(ValueError, match=r"shape \(rows, n\)"):
        ormid.dask.mvn_cdf(da.zeros(5, chunks=2), cov=np.eye(5))
    with pytest.raises(ValueError, match="lower of shape"):
        ormid.dask.mvn_cdf(rows, lower=np.zeros(3), cov=np.eye(N))


def test_nan_limits_raise_on_compute_naming_the_global_row(client):
    upper = np.zeros((600, 2))
    upper[433, 1] = np.nan
    lazy = ormid.dask.mvn_cdf(da.from_array(upper, chunks=(100, 2)), corr=0.5, seed=1)
    with pytest.raises(ValueError, match="upper must not be NaN .*row 433"):
        lazy.compute()


def test_the_result_is_a_dask_collection(client, problem):
    import dask

    lower, upper, _, cov = problem
    lazy = ormid.dask.mvn_cdf(da.from_array(upper[:600], chunks=(150, N)),
                              lower=lower[:600], cov=cov, seed=8)
    assert dask.is_dask_collection(lazy)
    (computed,) = dask.compute(lazy)
    persisted = lazy.persist()
    assert isinstance(computed, ormid.Result) and computed.seed == 8
    reference = ormid.mvn_cdf(upper[:600], lower=lower[:600], cov=cov, seed=8)
    for result in (computed, persisted.compute(), lazy.compute()):
        np.testing.assert_array_equal(bits(result.value), bits(reference.value))


def test_numpy_limits_get_a_block_count_that_keeps_every_worker_busy(client, problem):
    lower, upper, _, cov = problem
    lazy = ormid.dask.mvn_cdf(upper, lower=lower, cov=cov, seed=2)
    threads = sum(w["nthreads"] for w in client.scheduler_info()["workers"].values())
    assert len(lazy.value.chunks[0]) >= 8 * threads
    assert len(ormid.dask.mvn_cdf(upper, cov=cov, seed=2, blocks=7).value.chunks[0]) == 7
    reference = ormid.mvn_cdf(upper, lower=lower, cov=cov, seed=2)
    np.testing.assert_array_equal(bits(lazy.compute().value), bits(reference.value))
