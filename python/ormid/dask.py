"""Rectangle probabilities of dask arrays, computed block by block on the
workers of a Dask cluster.

The limits (and the mean) are dask arrays of shape (rows, n) chunked along
the rows. Each block goes through the library's parallel batch on the
worker that holds it, told the global index of its first row: row r of the
whole array draws from the generator stream of row r, so the result equals
to the bit what the single-process call ``ormid.mvn_cdf`` gives with the
same seed, whatever the chunking, the number of workers and where each
block runs.

The task graph holds only the limits, the matrix and the options; each
worker process imports ``ormid`` (and so loads the library) once, the first
time it runs a block, so the package must be installed on the workers (or
``ORMID_LIBRARY`` set there).

Limits given as numpy arrays (or lists) are split into blocks here:
``blocks`` per call, by default 16 for every thread of the cluster's
workers, small enough that the last round of blocks leaves no worker idle
for long. A dask array keeps its own row chunks unless ``blocks`` is given.
"""
import os

import dask.array as da
import numpy as np

from . import _arguments, _probability
from ._arguments import ABSEPS, MAXPTS, RELEPS
from ._result import Result

__all__ = ["mvn_cdf", "mvt_cdf", "DaskResult"]

# Columns of a block's output: value, error, status, evaluations.
_FIELDS = ("value", "error", "status", "evaluations")


class DaskResult:
    """Lazy rectangle probabilities: a dask collection whose computed value
    is an :class:`ormid.Result`.

    ``result.compute()``, ``dask.compute(result, other, ...)`` and
    ``result.persist()`` work as for any dask collection; the four fields
    are computed in one pass over the blocks.

    Attributes
    ----------
    value, error : dask.array.Array of float64
    status, evaluations : dask.array.Array of int64
    seed : int
        The seed of the whole batch.
    """

    def __init__(self, table, seed):
        self._table = table
        self.value = table[:, 0]
        self.error = table[:, 1]
        self.status = table[:, 2].astype(np.int64)
        self.evaluations = table[:, 3].astype(np.int64)
        self.seed = seed

    # The dask collection protocol, carried by the table of the four fields.
    def __dask_graph__(self):
        return self._table.__dask_graph__()

    def __dask_keys__(self):
        return self._table.__dask_keys__()

    def __dask_layers__(self):
        return self._table.__dask_layers__()

    def __dask_tokenize__(self):
        return (self._table.name, self.seed)

    __dask_optimize__ = staticmethod(da.Array.__dask_optimize__)
    __dask_scheduler__ = staticmethod(da.Array.__dask_scheduler__)

    def __dask_postcompute__(self):
        finalize, arguments = self._table.__dask_postcompute__()
        return _finished, (finalize, arguments, self.seed)

    def __dask_postpersist__(self):
        rebuild, arguments = self._table.__dask_postpersist__()
        return _rebuilt, (rebuild, arguments, self.seed)

    def compute(self, **kwargs):
        """The computed :class:`ormid.Result` (keyword arguments go to
        ``dask.compute``)."""
        import dask

        return dask.compute(self, **kwargs)[0]

    def persist(self, **kwargs):
        """The same result with its blocks computed and held by the
        scheduler (keyword arguments go to ``dask.persist``)."""
        import dask

        return dask.persist(self, **kwargs)[0]

    def __repr__(self):
        return "DaskResult(rows=%d, chunks=%s, seed=%d)" % (
            self.value.shape[0], self.value.chunks[0], self.seed)


def _finished(results, finalize, arguments, seed):
    table = finalize(results, *arguments)
    return Result(table[:, 0], table[:, 1], table[:, 2].astype(np.int64),
                  table[:, 3].astype(np.int64), seed)


def _rebuilt(graph, rebuild, arguments, seed, rename=None):
    return DaskResult(rebuild(graph, *arguments, rename=rename), seed)


def worker_threads():
    """Threads of the workers of the current dask.distributed client, or
    the cores of this machine without one."""
    try:
        import distributed

        info = distributed.get_client().scheduler_info()
        threads = sum(worker.get("nthreads", 1) for worker in info["workers"].values())
        if threads > 0:
            return threads
    except (ImportError, ValueError, KeyError, AttributeError):
        pass
    return os.cpu_count() or 1


_BLOCKS_PER_THREAD = 16


def mvn_cdf(upper, *positional, lower=None, mean=None, cov=None, corr=None, method="lattice",
            abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS, seed=None, threads=1, blocks=None,
            error_rule="honest"):
    """Multivariate normal rectangle probabilities of a dask array of rows.

    Parameters
    ----------
    upper : dask.array.Array or array_like, shape (rows, n)
        Upper limits, chunked along the rows (a chunked last axis is joined);
        the only positional argument, as in :func:`ormid.mvn_cdf`.
    lower, mean : dask.array.Array of shape (rows, n), array_like of shape (n,), optional
        Lower limits (default -inf) and mean (default 0); a dask array is
        rechunked to the rows of ``upper``.
    cov, corr, method, abseps, releps, maxpts, error_rule
        As in :func:`ormid.mvn_cdf`; checked here, before anything runs.
    seed : int, optional
        Seed of the whole batch; None draws one from the operating system
        (reported as ``result.seed``).
    threads : int, optional
        Library threads per block (default 1: the workers are the
        parallelism; 0 means every core of the worker's machine).
    blocks : int, optional
        Number of row blocks. Default: a dask array keeps its chunks; other
        limits are split into 16 blocks per worker thread of the current
        client (or per core without one), so that no worker waits idle at
        the end. Results do not depend on it.

    Returns
    -------
    DaskResult

    Examples
    --------
    >>> import dask.array as da, ormid.dask
    >>> upper = da.zeros((1000, 3), chunks=(250, 3))
    >>> result = ormid.dask.mvn_cdf(upper, corr=0.5, seed=7, abseps=1e-5)
    >>> bool(abs(result.compute().value - 0.25).max() < 1e-4)
    True
    """
    _probability.refuse_positional("ormid.dask.mvn_cdf", positional)
    return _batch(upper, lower, mean, cov, corr, None, None, method, abseps, releps,
                  maxpts, seed, threads, blocks, error_rule)


def mvt_cdf(upper, *positional, lower=None, mean=None, cov=None, corr=None, df=None,
            delta=None, method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
            seed=None, threads=1, blocks=None, error_rule="honest"):
    """Multivariate Student t rectangle probabilities of a dask array of rows.

    Parameters are those of :func:`ormid.dask.mvn_cdf`, with ``df`` and
    ``delta`` as in :func:`ormid.mvt_cdf`.

    Returns
    -------
    DaskResult

    Examples
    --------
    >>> import dask.array as da, ormid.dask
    >>> upper = da.zeros((100, 2), chunks=50)
    >>> result = ormid.dask.mvt_cdf(upper, corr=0.5, df=4, seed=1).compute()
    >>> bool(abs(result.value - 1 / 3).max() < 1e-12)
    True
    """
    _probability.refuse_positional("ormid.dask.mvt_cdf", positional)
    if df is None:
        raise TypeError("mvt_cdf needs df (use mvn_cdf for the normal)")
    return _batch(upper, lower, mean, cov, corr, df, delta, method, abseps, releps,
                  maxpts, seed, threads, blocks, error_rule)


def _batch(upper, lower, mean, cov, corr, df, delta, method, abseps, releps, maxpts,
           seed, threads, blocks, error_rule="honest"):
    blocks = _arguments.count(blocks, "blocks", 1, allow_none=True)
    if blocks is None and not isinstance(upper, da.Array):
        blocks = _BLOCKS_PER_THREAD * worker_threads()
    upper = _rows(upper, "upper")
    if blocks is not None:
        rows = upper.shape[0]
        upper = upper.rechunk({0: max(1, -(-rows // blocks)), 1: -1})
    rows, n = upper.shape
    # Every shared argument is checked now, on the client, through the same
    # checks as the single-process call (a one-row problem is prepared and
    # thrown away), so a bad matrix raises here and no task is ever sent.
    problem = _probability.prepare(
        np.zeros(n), None, None, cov, corr, df, delta,
        method, abseps, releps, maxpts, error_rule=error_rule).shared
    if problem.per_row:
        raise ValueError("ormid.dask takes one matrix and one df for every row; per-row "
                         "matrices or df need ormid.mvn_cdf / ormid.mvt_cdf")
    _probability.check_shared(problem)
    seed = _arguments.seed(seed)
    threads = _arguments.count(threads, "threads", 0)
    operands = [upper]
    names = ["upper"]
    for name, value in (("lower", lower), ("mean", mean)):
        if value is not None:
            operands.append(_aligned(value, name, upper))
            names.append(name)
    table = da.map_blocks(
        _solve_block, *operands, names=tuple(names), problem=problem, seed=seed,
        threads=threads, dtype=np.float64, chunks=(upper.chunks[0], (len(_FIELDS),)),
        meta=np.empty((0, len(_FIELDS))))
    return DaskResult(table, seed)


def _rows(value, name):
    array = value if isinstance(value, da.Array) else da.asarray(value)
    if array.ndim != 2:
        raise ValueError("%s must be a dask array of shape (rows, n), not %s"
                         % (name, array.shape))
    if not (np.issubdtype(array.dtype, np.number) or array.dtype == np.bool_) \
            or np.issubdtype(array.dtype, np.complexfloating):
        raise TypeError("%s must hold real numbers, not %s" % (name, array.dtype))
    if len(array.chunks[1]) > 1:
        array = array.rechunk({1: -1})
    return array.astype(np.float64)


def _aligned(value, name, upper):
    """value as a dask array of upper's shape and row chunks."""
    if not isinstance(value, da.Array):
        value = _arguments.real_array(value, name)
    try:
        value = da.broadcast_to(value, upper.shape)
    except ValueError:
        raise ValueError("%s of shape %s does not broadcast to the limits' shape %s"
                         % (name, value.shape, upper.shape)) from None
    return _rows(value, name).rechunk(upper.chunks)


def _solve_block(*blocks, names, problem, seed, threads, block_info=None):
    """One block on a worker: the rows of the whole array that it holds,
    solved with the streams of their global indices."""
    first_row = block_info[0]["array-location"][0][0] if block_info else 0
    given = dict(zip(names, blocks))
    solution = _probability.solve_rows(
        problem, given["upper"], given.get("lower"), given.get("mean"),
        seed=seed, threads=threads, first_row=first_row)
    return np.column_stack([solution[field].astype(np.float64) for field in _FIELDS])
