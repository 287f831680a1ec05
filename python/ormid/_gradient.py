"""Gradients of log-probabilities: mvn_logcdf(..., gradient=True) and
mvt_logcdf(..., gradient=True) over the library's gradient batch.

Row r of the broadcast limits draws from stream r of the seed, as in every
other batch, so the gradient of a row does not depend on the threads or on
the other rows.
"""
import ctypes
from ctypes import POINTER, Structure, c_int, c_int64, c_size_t, c_void_p

import numpy as np

from . import _cancellable, _native, _probability
from ._result import Result


class _GradientBatch(Structure):
    _fields_ = [("struct_size", c_size_t), ("rows", c_int64), ("row_offset", c_int64),
                ("lower", c_void_p), ("upper", c_void_p), ("infinity", c_void_p),
                ("mean", c_void_p), ("log_value", c_void_p), ("log_error", c_void_p),
                ("status", c_void_p), ("evaluations", c_void_p),
                ("d_lower", c_void_p), ("d_upper", c_void_p), ("d_mean", c_void_p),
                ("d_cov", c_void_p), ("e_lower", c_void_p), ("e_upper", c_void_p),
                ("e_mean", c_void_p), ("e_cov", c_void_p), ("method", c_void_p)]


_batch_init = _native._declare("ormid_gradient_batch_init", None, POINTER(_GradientBatch))
_gradient_batch = _native._declare("ormid_log_probability_gradient_batch", c_int, c_void_p,
                                   POINTER(_native.Problem), POINTER(_GradientBatch),
                                   POINTER(_native.Options))


class GradientResult(Result):
    """Log-probabilities with their gradients.

    Attributes
    ----------
    value, error, status, evaluations, seed, method
        As for :func:`mvn_logcdf`: ``value`` is log P.
    d_lower, d_upper, d_mean : ndarray, shape (..., n)
        d log P / d lower, d upper and d mean (0 for infinite limits).
    d_cov : ndarray, shape (..., n, n)
        d log P / d cov[i, j], symmetric; an off-diagonal entry is the
        derivative with respect to the pair cov[i, j] = cov[j, i] moved
        together. Without ``cov`` it is taken at the correlation matrix.
    e_lower, e_upper, e_mean, e_cov : ndarray
        Error estimates of the gradients, from those of the conditional
        probabilities and of P.
    """

    def __init__(self, value, error, status, evaluations, seed, method, gradients):
        super().__init__(value, error, status, evaluations, seed)
        self.method = method
        for name, array in gradients.items():
            setattr(self, name, array)


def logcdf_gradient(function, upper, delta=None, **arguments):
    """The body of mvn_logcdf and mvt_logcdf with gradient=True: the
    arguments of parse_call (function names the public function)."""
    if delta is not None:
        raise ValueError("delta: gradients are for central distributions only")
    call = _probability.parse_call(function, upper, (), **arguments)
    prepared = call.prepared
    shared = prepared.shared
    if shared.per_row:
        # The gradient batch takes the problem's matrix and df only.
        raise ValueError(_probability.PER_ROW_IN_CDF_ONLY)
    seed, threads, first_row, progress = call.seed, call.threads, call.first_row, call.progress
    n = shared.n
    rows = prepared.upper.shape[0]
    out = {"log_value": np.empty(rows), "log_error": np.empty(rows),
           "status": np.empty(rows, dtype=np.intc), "evaluations": np.empty(rows, np.int64),
           "method": np.empty(rows, dtype=np.intc)}
    gradients = {}
    for name in ("d_lower", "d_upper", "d_mean", "e_lower", "e_upper", "e_mean"):
        gradients[name] = np.empty((rows, n))
    for name in ("d_cov", "e_cov"):
        gradients[name] = np.empty((rows, n, n))
    problem = shared.native(prepared.mean_vector)
    options = shared.options(threads)
    batch = _GradientBatch()
    _batch_init(ctypes.byref(batch))
    batch.rows = rows
    batch.row_offset = first_row
    upper_rows = np.ascontiguousarray(prepared.upper, dtype=np.float64)
    lower_rows = (None if prepared.lower is None
                  else np.ascontiguousarray(prepared.lower, dtype=np.float64))
    mean_rows = (None if prepared.mean_rows is None
                 else np.ascontiguousarray(prepared.mean_rows, dtype=np.float64))
    batch.upper = upper_rows.ctypes.data
    if lower_rows is not None:
        batch.lower = lower_rows.ctypes.data
    if mean_rows is not None:
        batch.mean = mean_rows.ctypes.data
    for name, array in list(out.items()) + list(gradients.items()):
        setattr(batch, name, array.ctypes.data)

    def call(context):
        return _gradient_batch(context, ctypes.byref(problem), ctypes.byref(batch),
                               ctypes.byref(options))

    with _native.contexts.borrowed(seed) as context:
        if rows <= 1 and not progress:
            code = call(context)
        else:
            state = _cancellable.Progress(rows)
            callback = _native.ProgressCallback(lambda user, done, total:
                                                int(state.report(done, total)))
            options.progress = callback
            code = _cancellable.run(lambda: call(context), state, progress)
    if code != _native.OK:
        _probability.raise_for(code, shared.matrix_name)
    shape = prepared.shape
    for name in gradients:
        gradients[name] = gradients[name].reshape(shape + gradients[name].shape[1:])
    method_number = out["method"].astype(np.int64).reshape(shape)
    return GradientResult(out["log_value"].reshape(shape), out["log_error"].reshape(shape),
                          out["status"].astype(np.int64).reshape(shape),
                          out["evaluations"].reshape(shape), seed, method_number, gradients)
