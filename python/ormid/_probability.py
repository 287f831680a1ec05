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
import math

import numpy as np

from . import _arguments, _cancellable, _native
from ._result import Result

Result._describe = staticmethod(_native.status_message)

# A batch of more rows than this runs on a helper thread that the main
# thread watches; one row runs on the calling thread, which the library
# lets reach the progress callback from inside the row.
_CANCELLABLE_ROWS = 1
# A lattice row whose budget is this small (evaluations times variables)
# ends within about a tenth of a second whatever happens, so it runs
# without the callback and the handler that make Ctrl-C reach it: the
# cheapest call for the common small problem.
_SHORT_LATTICE_WORK = 4_000_000
_CLASSIC = ("crude", "korobov", "subregion", "spherical")
_MAX_DF = 100000


class Shared:
    """What every row of a batch shares, checked; small and picklable (the
    Dask layer sends it to the workers). With per-row matrices or df it
    also holds, for the rows of one call, each row's matrix index and df."""

    def __init__(self, n, method, matrix_name, matrix, df, delta, abseps, releps, maxpts,
                 matrix_index=None, df_rows=None, error_rule=0):
        self.n = n
        self.method = method
        self.matrix_name = matrix_name
        # One full n x n covariance or packed correlations; with
        # matrix_index, a stack of them (m, n, n) or (m, n(n-1)/2).
        self.matrix = matrix
        self.matrix_index = matrix_index  # (rows,) int64 or None
        self.df = df
        self.df_rows = df_rows            # (rows,) float64 or None
        self.delta = delta
        self.abseps = abseps
        self.releps = releps
        self.maxpts = maxpts
        self.error_rule = error_rule

    def short(self):
        """Whether one row ends quickly at any input: the lattice method on
        a small budget (see _SHORT_LATTICE_WORK)."""
        maxpts = _arguments.MAXPTS if self.maxpts is None else self.maxpts
        return self.method == "lattice" and maxpts * self.n <= _SHORT_LATTICE_WORK

    @property
    def per_row(self):
        return self.matrix_index is not None or self.df_rows is not None

    def native(self, mean):
        """The library's problem struct; the arrays it points to are held by
        self and by the caller's mean."""
        problem = _native.problem()
        problem.dimension = self.n
        problem.method = _native.METHODS[self.method]
        problem.df = self.df
        if self.matrix_index is None:
            if self.matrix_name == "cov":
                problem.covariance = self.matrix.ctypes.data
            elif self.matrix.size:
                problem.correlation = self.matrix.ctypes.data
        if self.delta is not None:
            problem.noncentrality = self.delta.ctypes.data
        if mean is not None:
            problem.mean = mean.ctypes.data
        return problem

    def add_rows(self, batch):
        """Fills the batch's per-row matrix and df fields."""
        if self.matrix_index is not None:
            batch.matrices = self.matrix.shape[0]
            if self.matrix_name == "cov":
                batch.covariances = self.matrix.ctypes.data
            else:
                batch.correlations = self.matrix.ctypes.data if self.matrix.size else None
                if not self.matrix.size:
                    # No pairs (one variable): any valid address of no data.
                    batch.correlations = _ONE_ZERO.ctypes.data
            batch.matrix_index = self.matrix_index.ctypes.data
        if self.df_rows is not None:
            batch.df = self.df_rows.ctypes.data

    def options(self, threads):
        options = _native.options()
        options.abseps = self.abseps
        options.releps = self.releps
        if self.maxpts is not None:
            options.maxpts = self.maxpts
        options.threads = threads
        options.error_rule = self.error_rule
        return options


_ONE_ZERO = np.zeros(1)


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
            allow_empty=True, error_rule="honest"):
    """Checks a call's arguments (df None: normal); raises naming the
    argument at fault, before anything is computed. The matrix may be a
    stack (..., n, n) and df an array (...): they broadcast with the
    limits' leading axes, one matrix and df per rectangle. allow_empty
    False refuses a lower limit above its upper limit."""
    if upper is None:
        raise TypeError("upper is required")
    shape, arrays = _arguments.vectors((("upper", upper), ("lower", lower), ("mean", mean)))
    n = shape[-1]
    if n < 1:
        raise ValueError("upper must have at least one variable on its last axis")
    method = _arguments.choice(method, "method", _arguments.METHODS)
    capacity = _capacity(method)
    if n > capacity:
        raise ValueError("upper has %d variables on its last axis; method %r handles at "
                         "most %d" % (n, method, capacity))
    if "mean" in arrays:
        _arguments.finite(arrays["mean"], "mean")
    matrix_name, matrix, matrix_shape = _matrix(cov, corr, n)
    df, df_array = degrees_of_freedom(df, method)
    lead = shape[:-1]
    if matrix_shape or (df_array is not None and df_array.ndim):
        try:
            lead = np.broadcast_shapes(lead, matrix_shape,
                                       () if df_array is None else df_array.shape)
        except ValueError:
            raise ValueError(
                "the limits' leading shape %s, the matrices' %s and df's %s do not "
                "broadcast together" % (shape[:-1], matrix_shape,
                                        () if df_array is None else df_array.shape)) from None
        shape = lead + (n,)
    rows = math.prod(lead)
    matrix_index = df_rows = None
    if matrix_shape:
        stack = np.arange(math.prod(matrix_shape), dtype=np.int64).reshape(matrix_shape)
        matrix_index = np.ascontiguousarray(np.broadcast_to(stack, lead)).reshape(rows)
    if df_array is not None:
        df_rows = np.ascontiguousarray(np.broadcast_to(df_array, lead),
                                       dtype=np.float64).reshape(rows)
    shared = Shared(n, method, matrix_name, matrix, df, _noncentrality(delta, n, method),
                    _arguments.tolerance(abseps, "abseps"),
                    _arguments.tolerance(releps, "releps"),
                    _arguments.count(maxpts, "maxpts", 1, allow_none=True),
                    matrix_index, df_rows, _arguments.error_rule(error_rule))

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
    upper_rows = as_rows(arrays["upper"])
    lower_rows = as_rows(arrays["lower"]) if "lower" in arrays else None
    # One comparison finds both NaN limits and reversed ones in the common
    # case that there are neither.
    if lower_rows is None:
        _arguments.no_nan(upper_rows, "upper", shape=lead)
    elif not (lower_rows <= upper_rows).all():
        _arguments.no_nan(upper_rows, "upper", shape=lead)
        _arguments.no_nan(lower_rows, "lower", shape=lead)
        if not allow_empty:
            _refuse_reversed(lower_rows, upper_rows, lead)
    return Prepared(lead, shared, upper_rows, lower_rows, mean_rows, mean_vector)


@functools.lru_cache(maxsize=None)
def _capacity(method):
    return _native.method_max_dimension(_native.METHODS[method])


class CheckedMatrix:
    """A matrix checked once (the frozen distributions keep one): passed as
    cov, it is used as it stands."""

    __slots__ = ("name", "matrix", "lead", "n")

    def __init__(self, cov, corr, n):
        self.name, self.matrix, self.lead = _matrix(cov, corr, n)
        self.n = n


def _matrix(cov, corr, n):
    """(name, matrix, leading shape): the covariance (n, n) or packed
    correlations (n(n-1)/2,) with leading shape (); or a stack of them,
    (m, n, n) or (m, n(n-1)/2), for matrices of leading shape (...)."""
    if isinstance(cov, CheckedMatrix):
        if cov.n != n:
            raise ValueError("the distribution has %d variables but the limits have %d on "
                             "their last axis" % (cov.n, n))
        return cov.name, cov.matrix, cov.lead
    if cov is not None and corr is not None:
        raise TypeError("give cov or corr, not both")
    if corr is not None and cov is None and (isinstance(corr, (float, int))
                                             or np.ndim(corr) == 0):
        # One correlation for every pair: packed directly (the library
        # checks its range and the positive semidefiniteness).
        if isinstance(corr, bool):
            raise TypeError("corr must be a number or a matrix, not %r" % corr)
        rho = float(corr) if isinstance(corr, (float, int)) else float(
            _arguments.real_array(corr, "corr"))
        if not math.isfinite(rho):
            raise ValueError("corr must be finite, not %r" % rho)
        return "corr", np.full(n * (n - 1) // 2, rho), ()
    if cov is None and corr is None:
        return "corr", np.zeros(n * (n - 1) // 2), ()
    name = "cov" if cov is not None else "corr"
    matrix = _arguments.real_array(cov if cov is not None else corr, name)
    if matrix.ndim < 2 or matrix.shape[-1] != matrix.shape[-2]:
        raise ValueError("%s must be a square matrix (n, n), or a stack of them (..., n, n), "
                         "not of shape %s" % (name, matrix.shape))
    if matrix.shape[-1] != n:
        raise ValueError("%s is %d x %d but the limits have %d variables on their last axis"
                         % (name, matrix.shape[-1], matrix.shape[-1], n))
    _arguments.finite(matrix, name)
    lead = matrix.shape[:-2]
    stack = matrix.reshape((-1, n, n))
    where = (lambda k: "") if not lead else (
        lambda k: "[%s]" % ", ".join(str(int(i)) for i in np.unravel_index(k, lead)))
    if name == "cov":
        zero = np.argwhere(np.diagonal(stack, axis1=1, axis2=2) == 0)
        if zero.size:
            k, i = zero[0]
            raise ValueError("cov%s: variance of variable %d is 0 (a variable without "
                             "spread has no density)" % (where(k), i))
        packed = np.ascontiguousarray(stack)
    else:
        asymmetry = np.abs(stack - stack.transpose(0, 2, 1)) > 1e-10
        if asymmetry.any():
            k, i, j = np.argwhere(asymmetry)[0]
            raise ValueError("corr%s is not symmetric: corr[%d, %d] = %r but corr[%d, %d] = %r"
                             % (where(k), i, j, stack[k, i, j], j, i, stack[k, j, i]))
        off = np.argwhere(np.abs(np.diagonal(stack, axis1=1, axis2=2) - 1) > 1e-10)
        if off.size:
            k, i = off[0]
            raise ValueError("corr%s must have a unit diagonal, but corr[%d, %d] = %r"
                             % (where(k), i, i, stack[k, i, i]))
        rows, columns = _lower_triangle(n)
        packed = np.ascontiguousarray((stack[:, rows, columns] + stack[:, columns, rows]) / 2)
    return name, (packed[0] if not lead else packed), lead


@functools.lru_cache(maxsize=128)
def _lower_triangle(n):
    """Row and column indices of the strictly lower triangle, row by row:
    the library's packing of correlations."""
    return np.tril_indices(n, -1)


def degrees_of_freedom(df, method):
    """(df, None) for one df (0 for the normal), or (0, array) for an
    array of df (inf entries the normal), one per rectangle."""
    if df is None:
        if method in _CLASSIC:
            raise ValueError("method %r computes Student t probabilities only: use "
                             "mvt_cdf, or method='lattice' for the normal" % method)
        return 0.0, None
    if not isinstance(df, (int, float, np.integer, np.floating)) or isinstance(df, bool):
        if isinstance(df, bool) or np.ndim(df) == 0:
            raise TypeError("df must be a number or an array of numbers, not %r" % (df,))
        values = _arguments.real_array(df, "df")
        normal = values == np.inf
        if normal.any() and method in _CLASSIC:
            raise ValueError("df: method %r computes Student t probabilities with finite "
                             "df only" % method)
        bad = ~(normal | _valid_df(values, method))
        if bad.any():
            where = tuple(int(i) for i in np.argwhere(bad)[0])
            raise ValueError("df[%s] = %r: %s" % (", ".join(map(str, where)),
                                                  float(values[where]), _df_rule(method)))
        return 0.0, np.where(normal, 0.0, values)
    df = float(df)
    if df == np.inf:
        if method in _CLASSIC:
            raise ValueError("df: method %r computes Student t probabilities with finite "
                             "df only" % method)
        return df, None
    if not _valid_df(np.float64(df), method):
        raise ValueError("df must be %s, not %r" % (_df_rule(method)[len("df must be "):], df))
    return df, None


def _valid_df(values, method):
    """Whole df from 1 to 100000 for every method; the lattice, tilted and
    automatic methods take fractional df in that range too
    (Welch-Satterthwaite)."""
    inside = (values >= 1) & (values <= _MAX_DF)
    return inside if method in _REAL_DF_METHODS else inside & (values == np.floor(values))


def _df_rule(method):
    if method in _REAL_DF_METHODS:
        return "df must be a number from 1 to %d, or inf for the normal" % _MAX_DF
    return ("df must be a whole number from 1 to %d with method %r (fractional df need "
            "method='lattice', 'tilted' or 'auto')" % (_MAX_DF, method))


_REAL_DF_METHODS = ("lattice", "tilted", "auto")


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


# The refusal of per-rectangle matrices and df by the log forms and the
# gradients.
PER_ROW_IN_CDF_ONLY = ("a matrix or df per rectangle is taken by mvn_cdf and mvt_cdf; call the "
                       "log forms and gradients once per matrix")


def check_shared(shared):
    """Lets the library check the shared inputs (matrix, df, options) with
    a batch of no rows, raising as a call with rows would."""
    solve_rows(shared, np.empty((0, shared.n)), None, None, seed=0, threads=1, first_row=0)


def solve_rows(shared, upper, lower, mean, *, seed, threads, first_row, progress=False,
               mean_vector=None, checked=False, log=False):
    """The batch of rows upper[i], lower[i] (None: -inf), mean[i] (None:
    mean_vector, or 0) as global rows first_row + i; returns a dict of
    value, error, status and evaluations arrays. checked: the rows were
    checked for NaN limits and means already (by prepare). log: value and
    error are log P and its error (the log-probability batch), and the
    dict has the answering method of every row too."""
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
    # One buffer for the four outputs: value, error, evaluations (int64)
    # and status (int32) side by side, so that one address serves them all.
    buffer = np.empty((4, rows))
    address = buffer.ctypes.data
    problem = shared.native(mean_vector)
    options = shared.options(threads)
    batch = _native.log_batch() if log else _native.batch()
    batch.rows = rows
    batch.row_offset = first_row
    batch.upper = upper.ctypes.data
    if lower is not None:
        batch.lower = lower.ctypes.data
    if mean is not None:
        batch.mean = mean.ctypes.data
    if log:
        batch.log_value = address
        batch.log_error = address + 8 * rows
        method = np.empty(rows, dtype=np.intc)
        batch.method = method.ctypes.data
    else:
        batch.value = address
        batch.error = address + 8 * rows
    batch.evaluations = address + 16 * rows
    batch.status = address + 24 * rows
    if shared.per_row:
        if log:
            raise ValueError(PER_ROW_IN_CDF_ONLY)
        shared.add_rows(batch)
    solve = _native.log_probability_batch if log else _native.probability_batch

    def call(context):
        return solve(context, ctypes.byref(problem), ctypes.byref(batch), ctypes.byref(options))

    context = _native.contexts.lend(seed)
    try:
        if rows == 0 or rows == 1 and not progress and shared.short():
            code = call(context)
        else:
            state = _cancellable.Progress(rows)
            callback = _native.ProgressCallback(lambda user, done, total:
                                                int(state.report(done, total)))
            options.progress = callback
            if rows <= _CANCELLABLE_ROWS and not progress:
                # One row on this thread, reporting from inside the row, so
                # that Ctrl-C stops it at any budget.
                options.threads = 1
                code = _cancellable.run_here(lambda: call(context), state)
            else:
                code = _cancellable.run(lambda: call(context), state, progress)
    finally:
        _native.contexts.give_back(context, seed)
    status = buffer[3].view(np.int32)[:rows].astype(np.int64)
    if code != _native.OK:
        invalid = np.flatnonzero(status == _native.STATUS_INVALID_ROW)
        raise_for(code, shared.matrix_name,
                  first_row + int(invalid[0]) if shared.per_row and invalid.size else None)
    out = {"value": buffer[0], "error": buffer[1], "status": status,
           "evaluations": buffer[2].view(np.int64)}
    if log:
        out["method"] = method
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
            _native.ERR_POINT: "upper and lower", _native.ERR_BUDGET: "maxpts",
            _native.ERR_SAMPLE_COUNT: "size", _native.ERR_EMPTY_SET: "lower and upper"}


def raise_for(code, matrix_name, row=None):
    """Raises the exception of a library error code (row: the global row
    whose own matrix or df was refused)."""
    message = _native.strerror(code)
    if code == _native.ERR_CANCELLED:
        raise KeyboardInterrupt("ormid: batch cancelled")
    if code == _native.ERR_NO_MEMORY:
        raise MemoryError("ormid: " + message)
    argument = _arguments_of_codes(matrix_name).get(code)
    if argument is None:
        raise RuntimeError("ormid: %s (error %d)" % (message, code))
    if row is not None:
        raise ValueError("%s: %s (the matrix or df of rectangle %d, counted in C order over "
                         "the leading axes)" % (argument, message, row))
    raise ValueError("%s: %s" % (argument, message))


class Call:
    """A checked call of a rectangle function (mvn_cdf, mvt_cdf and their
    log forms): the prepared rows and the options of the run."""

    __slots__ = ("prepared", "seed", "threads", "first_row", "progress", "index")

    def __init__(self, prepared, seed, threads, first_row, progress, index):
        self.prepared = prepared
        self.seed = seed
        self.threads = threads
        self.first_row = first_row
        self.progress = progress
        self.index = index          # pandas index of the rows, or None


_SIGNATURE = ("(upper, *, lower=None, mean=None, cov=None, corr=None, ...): only the upper "
              "limit is positional")


def parse_call(function, upper, positional, *, lower=None, mean=None, cov=None, corr=None,
               df=None, delta=None, method="lattice", abseps=_arguments.ABSEPS,
               releps=_arguments.RELEPS, maxpts=_arguments.MAXPTS, seed=None, threads=None,
               first_row=0, progress=False, allow_empty=False, error_rule="honest"):
    """The one argument parser of the rectangle functions.

    function names the public function for messages; positional holds the
    positional arguments after upper, which are refused: scipy's habit
    (x, mean, cov) and R's (lower, upper) would otherwise be read as other
    arguments and give an answer to another question. A lower limit above
    its upper limit is refused too, naming the row and the coordinate,
    unless allow_empty (such a rectangle then has probability 0)."""
    refuse_positional(function, positional)
    index = _arguments.pandas_index(upper, lower, mean)
    prepared = prepare(upper, lower, mean, cov, corr, df, delta, method, abseps, releps,
                       maxpts, allow_empty=allow_empty, error_rule=error_rule)
    seed = _arguments.seed(seed)
    threads = 0 if threads is None else _arguments.count(threads, "threads", 0, 1024)
    first_row = _arguments.count(first_row, "first_row", 0, 2**62)
    return Call(prepared, seed, threads, first_row, bool(progress), index)


def refuse_positional(function, positional):
    """TypeError for positional arguments after the upper limit."""
    if positional:
        raise TypeError(
            "%s%s; %d more positional argument%s given. Name them, e.g. %s(x, mean=m, "
            "cov=S) or %s(upper, lower=a): a mean, a matrix or a lower limit given by "
            "position would be read as something else" % (
                function, _SIGNATURE, len(positional), "s were" if len(positional) > 1
                else " was", function, function))


def _refuse_reversed(lower, upper, shape):
    """ValueError at the first lower limit above its upper limit, with the
    rectangle's index in the leading shape."""
    reversed_ = lower > upper
    if reversed_.any():
        row, i = (int(k) for k in np.argwhere(reversed_)[0])
        where = np.unravel_index(row, shape) if shape else ()
        rectangle = "the rectangle" if not where else "rectangle %s" % (
            tuple(int(k) for k in where),)
        raise ValueError(
            "lower > upper in %s, coordinate %d (lower %r, upper %r): the rectangle is "
            "empty. Check the order of the limits (the upper limit is the first argument, "
            "the lower one is lower=), or pass allow_empty=True to get probability 0 for "
            "it" % (rectangle, i, float(lower[row, i]), float(upper[row, i])))


def cdf(call, log=False):
    """The shared body of mvn_cdf and mvt_cdf: the checked call solved as
    one batch, as a Result of the limits' leading shape (log: of
    mvn_logcdf and mvt_logcdf, value and error those of log P, with the
    answering method of every rectangle)."""
    prepared = call.prepared
    out = solve_rows(prepared.shared, prepared.upper, prepared.lower, prepared.mean_rows,
                     seed=call.seed, threads=call.threads, first_row=call.first_row,
                     progress=call.progress, mean_vector=prepared.mean_vector, checked=True,
                     log=log)
    shape = prepared.shape
    fields = [out[name].reshape(shape) for name in ("value", "error", "status",
                                                     "evaluations")]
    if call.index is not None:
        fields = _arguments.with_index(fields, call.index)
    result = Result(*fields, call.seed)
    if log:
        result.method = out["method"].astype(np.int64).reshape(shape)
    return result
