"""Rectangle probabilities: from the caller's arrays to the library's
parallel batch and back.

Every call, one rectangle or millions, goes through the batch function:
row r of the broadcast limits (counted in C order over the leading axes,
plus ``first_row``) draws from the generator stream r of the seed, so a
row's result does not depend on the threads, on the other rows, or on how
a large batch is split into calls.
"""
import ctypes
import functools

import numpy as np

from . import _arguments, _cancellable, _native
from ._result import Result

Result._describe = staticmethod(_native.status_message)

# A batch of more rows than this runs on a helper thread so that Ctrl-C
# can cancel it; a single row cannot be cancelled inside the library.
_CANCELLABLE_ROWS = 1
_CLASSIC = ("crude", "korobov", "subregion", "spherical")
_MAX_DF = 100000


class Shared:
    """What every row of a batch shares, checked; small and picklable (the
    Dask layer sends it to the workers)."""

    def __init__(self, n, method, matrix_name, matrix, df, delta, abseps, releps, maxpts,
                 error_rule=0):
        self.n = n
        self.method = method
        self.matrix_name = matrix_name
        self.matrix = matrix        # full n x n covariance, or packed correlations
        self.df = df
        self.delta = delta
        self.abseps = abseps
        self.releps = releps
        self.maxpts = maxpts
        self.error_rule = error_rule

    def native(self, mean):
        """The library's problem struct; the arrays it points to are held by
        self and by the caller's mean."""
        problem = _native.problem()
        problem.dimension = self.n
        problem.method = _native.METHODS[self.method]
        problem.df = self.df
        if self.matrix_name == "cov":
            problem.covariance = self.matrix.ctypes.data
        elif self.matrix.size:
            problem.correlation = self.matrix.ctypes.data
        if self.delta is not None:
            problem.noncentrality = self.delta.ctypes.data
        if mean is not None:
            problem.mean = mean.ctypes.data
        return problem

    def options(self, threads):
        options = _native.options()
        options.abseps = self.abseps
        options.releps = self.releps
        if self.maxpts is not None:
            options.maxpts = self.maxpts
        options.threads = threads
        options.error_rule = self.error_rule
        return options


class Prepared:
    """A checked call: the shared part and the rows as C-ordered arrays."""

    def __init__(self, shape, shared, upper, lower, mean_rows, mean_vector):
        self.shape = shape              # broadcast shape without the last axis
        self.shared = shared
        self.upper = upper              # (rows, n)
        self.lower = lower              # (rows, n) or None for -inf
        self.mean_rows = mean_rows      # (rows, n) or None
        self.mean_vector = mean_vector  # (n,) or None: the same mean for every row


def prepare(upper, lower, mean, cov, corr, df, delta, method, abseps, releps, maxpts,
            error_rule="honest"):
    """Checks a call's arguments (df None: normal); raises naming the
    argument at fault, before anything is computed."""
    if upper is None:
        raise TypeError("upper is required")
    shape, arrays = _arguments.vectors((("upper", upper), ("lower", lower), ("mean", mean)))
    n = shape[-1]
    if n < 1:
        raise ValueError("upper must have at least one variable on its last axis")
    method = _arguments.choice(method, "method", _arguments.METHODS)
    capacity = _native.method_max_dimension(_native.METHODS[method])
    if n > capacity:
        raise ValueError("upper has %d variables on its last axis; method %r handles at "
                         "most %d" % (n, method, capacity))
    for name in ("upper", "lower"):
        if name in arrays:
            _arguments.no_nan(arrays[name], name)
    if "mean" in arrays:
        _arguments.finite(arrays["mean"], "mean")
    shared = Shared(n, method, *_matrix(cov, corr, n), degrees_of_freedom(df, method),
                    _noncentrality(delta, n, method),
                    _arguments.tolerance(abseps, "abseps"),
                    _arguments.tolerance(releps, "releps"),
                    _arguments.count(maxpts, "maxpts", 1, allow_none=True),
                    _arguments.error_rule(error_rule))
    rows = int(np.prod(shape[:-1], dtype=np.int64))

    def as_rows(array):
        if array.shape != shape:
            array = np.broadcast_to(array, shape)
        return np.ascontiguousarray(array).reshape(rows, n)

    mean_vector = mean_rows = None
    if "mean" in arrays:
        if arrays["mean"].shape == (n,):
            mean_vector = np.ascontiguousarray(arrays["mean"])
        else:
            mean_rows = as_rows(arrays["mean"])
    lower = as_rows(arrays["lower"]) if "lower" in arrays else None
    return Prepared(shape[:-1], shared, as_rows(arrays["upper"]), lower, mean_rows,
                    mean_vector)


def _matrix(cov, corr, n):
    if corr is not None and cov is None and np.ndim(corr) == 0:
        # One correlation for every pair: packed directly (the library
        # checks its range and the positive semidefiniteness).
        rho = _arguments.real_array(corr, "corr")
        _arguments.finite(rho, "corr")
        return "corr", np.full(n * (n - 1) // 2, float(rho))
    name, matrix = _arguments.dispersion(cov, corr, n)
    if name == "cov":
        zero = np.flatnonzero(np.diag(matrix) == 0)
        if zero.size:
            raise ValueError("cov: variance of variable %d is 0 (a variable without "
                             "spread has no density)" % zero[0])
        return name, matrix
    asymmetry = np.abs(matrix - matrix.T) > 1e-10
    if asymmetry.any():
        i, j = np.argwhere(asymmetry)[0]
        raise ValueError("corr is not symmetric: corr[%d, %d] = %r but corr[%d, %d] = %r"
                         % (i, j, matrix[i, j], j, i, matrix[j, i]))
    off = np.flatnonzero(np.abs(np.diag(matrix) - 1) > 1e-10)
    if off.size:
        raise ValueError("corr must have a unit diagonal, but corr[%d, %d] = %r"
                         % (off[0], off[0], matrix[off[0], off[0]]))
    rows, columns = _lower_triangle(n)
    return name, (matrix[rows, columns] + matrix[columns, rows]) / 2


@functools.lru_cache(maxsize=128)
def _lower_triangle(n):
    """Row and column indices of the strictly lower triangle, row by row:
    the library's packing of correlations."""
    return np.tril_indices(n, -1)


def degrees_of_freedom(df, method):
    if df is None:
        if method in _CLASSIC:
            raise ValueError("method %r computes Student t probabilities only: use "
                             "mvt_cdf, or method='lattice' for the normal" % method)
        return 0.0
    if isinstance(df, bool) or not isinstance(df, (int, float, np.integer, np.floating)):
        raise TypeError("df must be a number, not %r" % (df,))
    df = float(df)
    if df == np.inf:
        if method in _CLASSIC:
            raise ValueError("df: method %r computes Student t probabilities with finite "
                             "df only" % method)
        return df
    if not (df.is_integer() and 1 <= df <= _MAX_DF):
        raise ValueError("df must be a whole number from 1 to %d, or inf for the normal, "
                         "not %r" % (_MAX_DF, df))
    return df


def _noncentrality(delta, n, method):
    if delta is None:
        return None
    if method != "lattice":
        raise ValueError("delta: non-central t probabilities need method='lattice'")
    delta = np.ascontiguousarray(np.broadcast_to(_arguments.real_array(delta, "delta"), (n,))
                                 if np.ndim(delta) == 0 else _arguments.real_array(delta, "delta"))
    if delta.shape != (n,):
        raise ValueError("delta must have shape (%d,), not %s" % (n, delta.shape))
    _arguments.finite(delta, "delta")
    return delta


def check_shared(shared):
    """Lets the library check the shared inputs (matrix, df, options) with
    a batch of no rows, raising as a call with rows would."""
    solve_rows(shared, np.empty((0, shared.n)), None, None, seed=0, threads=1, first_row=0)


def solve_rows(shared, upper, lower, mean, *, seed, threads, first_row, progress=False,
               mean_vector=None, checked=False):
    """The batch of rows upper[i], lower[i] (None: -inf), mean[i] (None:
    mean_vector, or 0) as global rows first_row + i; returns a dict of
    value, error, status and evaluations arrays. checked: the rows were
    checked for NaN limits and means already (by prepare)."""
    rows = upper.shape[0]
    for name, limits in () if checked else (("upper", upper), ("lower", lower)):
        if limits is not None and np.isnan(limits).any():
            row = int(np.argwhere(np.isnan(limits))[0][0])
            raise ValueError("%s must not be NaN (NaN in row %d)" % (name, first_row + row))
    if mean is not None and not checked and not np.isfinite(mean).all():
        row = int(np.argwhere(~np.isfinite(mean))[0][0])
        raise ValueError("mean must be finite (row %d)" % (first_row + row))
    upper, lower, mean = (None if a is None else np.ascontiguousarray(a, dtype=np.float64)
                          for a in (upper, lower, mean))
    out = {"value": np.empty(rows), "error": np.empty(rows),
           "status": np.empty(rows, dtype=np.intc), "evaluations": np.empty(rows, np.int64)}
    problem = shared.native(mean_vector)
    options = shared.options(threads)
    batch = _native.batch()
    batch.rows = rows
    batch.row_offset = first_row
    batch.upper = upper.ctypes.data
    if lower is not None:
        batch.lower = lower.ctypes.data
    if mean is not None:
        batch.mean = mean.ctypes.data
    for field, array in out.items():
        setattr(batch, field, array.ctypes.data)

    def call(context):
        return _native.probability_batch(context, ctypes.byref(problem), ctypes.byref(batch),
                                         ctypes.byref(options))

    with _native.contexts.borrowed(seed) as context:
        if rows <= _CANCELLABLE_ROWS and not progress:
            code = call(context)
        else:
            state = _cancellable.Progress(rows)
            callback = _native.ProgressCallback(lambda user, done, total:
                                                int(state.report(done, total)))
            options.progress = callback
            code = _cancellable.run(lambda: call(context), state, progress)
    if code != _native.OK:
        raise_for(code, shared.matrix_name)
    out["status"] = out["status"].astype(np.int64)
    return out


# The argument each of the library's error codes is about.
def _arguments_of_codes(matrix_name):
    return {_native.ERR_DIMENSION: "upper", _native.ERR_DEGREES_OF_FREEDOM: "df",
            _native.ERR_NAN_LIMIT: "upper and lower", _native.ERR_MEAN: "mean",
            _native.ERR_MATRIX_NOT_FINITE: matrix_name, _native.ERR_ZERO_VARIANCE: matrix_name,
            _native.ERR_NOT_SYMMETRIC: matrix_name, _native.ERR_NOT_PSD: matrix_name,
            _native.ERR_CORRELATION: matrix_name, _native.ERR_NONCENTRALITY: "delta",
            _native.ERR_OPTIONS: "maxpts, abseps, releps and threads",
            _native.ERR_METHOD: "method", _native.ERR_PROBABILITY: "p",
            _native.ERR_TAIL: "tail", _native.ERR_STANDARD_DEVIATION: "std",
            _native.ERR_POINT: "upper and lower", _native.ERR_BUDGET: "maxpts"}


def raise_for(code, matrix_name):
    """Raises the exception of a library error code."""
    message = _native.strerror(code)
    if code == _native.ERR_CANCELLED:
        raise KeyboardInterrupt("ormid: batch cancelled")
    if code == _native.ERR_NO_MEMORY:
        raise MemoryError("ormid: " + message)
    argument = _arguments_of_codes(matrix_name).get(code)
    if argument is None:
        raise RuntimeError("ormid: %s (error %d)" % (message, code))
    raise ValueError("%s: %s" % (argument, message))


def cdf(upper, lower, mean, cov, corr, df, delta, method, abseps, releps, maxpts, seed,
        threads, first_row, progress, error_rule="honest"):
    """The shared body of mvn_cdf and mvt_cdf."""
    prepared = prepare(upper, lower, mean, cov, corr, df, delta, method, abseps, releps,
                       maxpts, error_rule)
    seed = _arguments.seed(seed)
    threads = 0 if threads is None else _arguments.count(threads, "threads", 0, 1024)
    first_row = _arguments.count(first_row, "first_row", 0, 2**62)
    out = solve_rows(prepared.shared, prepared.upper, prepared.lower, prepared.mean_rows,
                     seed=seed, threads=threads, first_row=first_row, progress=progress,
                     mean_vector=prepared.mean_vector, checked=True)
    shape = prepared.shape
    return Result(out["value"].reshape(shape), out["error"].reshape(shape),
                  out["status"].reshape(shape), out["evaluations"].reshape(shape), seed)
