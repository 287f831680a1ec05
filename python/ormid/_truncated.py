"""truncated_rvs: exact draws of a normal or t vector given a rectangle."""
import ctypes

import numpy as np

from . import _arguments, _native, _probability


def truncated_rvs(size, *, lower=None, upper=None, mean=None, cov=None, df=0, seed=None):
    """Draws of X given lower <= X <= upper, for X normal (df 0 or inf) or
    Student t with ``df`` degrees of freedom, mean ``mean`` and covariance
    (t: scale) matrix ``cov``.

    The draws are exact: accept-reject with a proposal tilted towards the
    rectangle, so the acceptance rate stays high even when the rectangle
    has a probability of 1e-100. Draw i depends only on (seed, i, the
    problem): the same seed repeats the draws, and the first k of a larger
    size are the same.

    Parameters
    ----------
    size : int
        Number of draws.
    lower, upper : array_like, shape (n,)
        Limits (``-inf`` / ``inf`` allowed; default unbounded).
    mean : array_like, shape (n,), optional
        Default 0.
    cov : array_like, shape (n, n), optional
        Default the identity.
    df : float, optional
        0 or ``inf``: normal; from 1 to 100000 (any real): Student t.
    seed : int, optional
        Seed in [0, 2^64); None draws one from the operating system.

    Returns
    -------
    ndarray, shape (size, n)

    Examples
    --------
    >>> import ormid
    >>> x = ormid.truncated_rvs(1000, lower=[3, 3], cov=[[1, .5], [.5, 1]], seed=1)
    >>> x.shape, bool((x >= 3).all())
    ((1000, 2), True)
    """
    named = [(k, v) for k, v in (("lower", lower), ("upper", upper), ("mean", mean))
             if v is not None]
    if not named and cov is None:
        raise TypeError("truncated_rvs needs the limits (lower, upper) or cov")
    n = None
    arrays = {}
    for name, value in named:
        array = np.ascontiguousarray(_arguments.real_array(value, name), dtype=np.float64)
        if array.ndim != 1:
            raise ValueError("%s must be a vector, not of shape %s" % (name, array.shape))
        if n is not None and array.shape[0] != n:
            raise ValueError("%s has %d variables, the others %d" % (name, array.shape[0], n))
        n = array.shape[0]
        arrays[name] = array
    if n is None:
        n = np.shape(cov)[0]
    if not 1 <= n <= 100:
        raise ValueError("truncated_rvs handles 1 to 100 variables, not %d" % n)
    for name in ("lower", "upper"):
        if name in arrays:
            _arguments.no_nan(arrays[name], name)
    if "mean" in arrays:
        _arguments.finite(arrays["mean"], "mean")
    size = _arguments.count(size, "size", 0, 2**40 // n)
    if df is None or np.ndim(df) == 0 and df == 0:
        df = 0.0
    else:
        df, per_rectangle = _probability.degrees_of_freedom(df, "tilted")
        if per_rectangle is not None:
            raise ValueError("df must be one number for truncated_rvs, not an array")
    matrix_name, matrix, lead = ("corr", np.zeros(0), ()) if cov is None else \
        _probability._matrix(cov, None, n)
    if lead:
        raise ValueError("cov must be one (n, n) matrix for truncated_rvs, not a stack of "
                         "shape %s" % (np.shape(cov),))
    seed = _arguments.seed(seed)
    problem = _native.problem()
    problem.dimension = n
    problem.df = df
    if matrix_name == "cov":
        problem.covariance = matrix.ctypes.data
    if "lower" in arrays:
        problem.lower = arrays["lower"].ctypes.data
    if "upper" in arrays:
        problem.upper = arrays["upper"].ctypes.data
    if "mean" in arrays:
        problem.mean = arrays["mean"].ctypes.data
    out = np.empty((size, n))
    info = _native.sample_info()
    with _native.contexts.borrowed(seed) as context:
        code = _native.truncated_sample(context, ctypes.byref(problem), size, out.ctypes.data,
                                        ctypes.byref(info))
    if code != _native.OK:
        _probability.raise_for(code, matrix_name)
    return out
