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
"""
import dask.array as da
import numpy as np

from . import _arguments, _probability
from ._result import Result

__all__ = ["mvn_cdf", "mvt_cdf", "DaskResult"]

# Columns of a block's output: value, error, status, evaluations.
_FIELDS = ("value", "error", "status", "evaluations")


class DaskResult:
    """Lazy rectangle probabilities: dask arrays of one row each.

    Attributes
    ----------
    value, error : dask.array.Array of float64
    status, evaluations : dask.array.Array of int64
    seed : int
        The seed of the whole batch.

    ``compute()`` computes the four arrays in one pass and returns an
    :class:`ormid.Result`.
    """

    def __init__(self, table, seed):
        self._table = table
        self.value = table[:, 0]
        self.error = table[:, 1]
        self.status = table[:, 2].astype(np.int64)
        self.evaluations = table[:, 3].astype(np.int64)
        self.seed = seed

    def compute(self, **kwargs):
        """The computed :class:`ormid.Result` (keyword arguments go to
        ``dask.compute``)."""
        import dask

        value, error, status, evaluations = dask.compute(
            self.value, self.error, self.status, self.evaluations, **kwargs)
        return Result(value, error, status, evaluations, self.seed)

    def __repr__(self):
        return "DaskResult(rows=%d, chunks=%s, seed=%d)" % (
            self.value.shape[0], self.value.chunks[0], self.seed)


def mvn_cdf(upper, lower=None, mean=None, cov=None, corr=None, *, method="lattice",
            abseps=1e-4, releps=0.0, maxpts=None, seed=None, threads=1,
            error_rule="honest"):
    """Multivariate normal rectangle probabilities of a dask array of rows.

    Parameters
    ----------
    upper : dask.array.Array, shape (rows, n)
        Upper limits, chunked along the rows (a chunked last axis is joined).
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
    return _batch(upper, lower, mean, cov, corr, None, None, method, abseps, releps,
                  maxpts, seed, threads, error_rule)


def mvt_cdf(upper, lower=None, mean=None, cov=None, corr=None, *, df, delta=None,
            method="lattice", abseps=1e-4, releps=0.0, maxpts=None, seed=None, threads=1,
            error_rule="honest"):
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
    return _batch(upper, lower, mean, cov, corr, df, delta, method, abseps, releps,
                  maxpts, seed, threads, error_rule)


def _batch(upper, lower, mean, cov, corr, df, delta, method, abseps, releps, maxpts,
           seed, threads, error_rule="honest"):
    upper = _rows(upper, "upper")
    rows, n = upper.shape
    # Every shared argument is checked now, on the client, through the same
    # checks as the single-process call (a one-row problem is prepared and
    # thrown away), so a bad matrix raises here and no task is ever sent.
    problem = _probability.prepare(
        np.zeros(n), None, None, cov, corr, df, delta,
        method, abseps, releps, maxpts, error_rule).shared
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
