"""Bivariate normal and t rectangle probabilities, vectorised (deterministic:
no seed, no context)."""
import numpy as np

from . import _arguments, _native, _probability


def bvn_cdf(upper, lower=None, *, corr=0.0, mean=None, std=None):
    """Bivariate normal rectangle probabilities.

    P(lower <= X <= upper) for X = mean + std * T, T standard bivariate
    normal with correlation ``corr``, for every point of the broadcast
    arguments.

    Parameters
    ----------
    upper : array_like, shape (..., 2)
        Upper limits (``inf`` allowed).
    lower : array_like, shape (..., 2), optional
        Lower limits (default ``-inf``).
    corr : float or array_like, shape (...), optional
        Correlations in [-1, 1] (default 0).
    mean, std : array_like, shape (..., 2), optional
        Means (default 0) and standard deviations (default 1, positive).

    Returns
    -------
    ndarray
        Probabilities of the broadcast shape without the last axis.

    Examples
    --------
    Orthants are 1/4 + asin(r) / (2 pi):

    >>> import numpy as np, ormid
    >>> ormid.bvn_cdf([0, 0], corr=[-0.5, 0, 0.5]) * 12
    array([2., 3., 4.])
    """
    return _bivariate(upper, lower, corr, mean, std, 0.0)


def bvt_cdf(upper, lower=None, *, df, corr=0.0, mean=None, std=None):
    """Bivariate Student t rectangle probabilities.

    As :func:`bvn_cdf` with T a bivariate t with ``df`` degrees of freedom
    (a whole number from 1 to 100000, or ``inf`` for the normal); ``std``
    scales T.

    Examples
    --------
    >>> import ormid
    >>> round(float(ormid.bvt_cdf([0, 0], corr=0.5, df=4)), 12)
    0.333333333333
    """
    if df is None:
        raise TypeError("bvt_cdf needs df (use bvn_cdf for the normal)")
    df, per_point = _probability.degrees_of_freedom(df, "lattice")
    if per_point is not None:
        raise TypeError("bvt_cdf takes one df for every point, not an array")
    return _bivariate(upper, lower, corr, mean, std, df)


def _bivariate(upper, lower, corr, mean, std, df):
    shape, arrays = _arguments.vectors(
        (("upper", upper), ("lower", lower), ("mean", mean), ("std", std)))
    rho = _arguments.real_array(corr, "corr")
    try:
        shape = np.broadcast_shapes(shape[:-1], rho.shape) + shape[-1:]
    except ValueError:
        raise ValueError("corr of shape %s does not broadcast against the points' shape %s"
                         % (rho.shape, shape[:-1])) from None
    if shape[-1] != 2:
        raise ValueError("upper must have 2 variables on its last axis, not %d" % shape[-1])
    for name in ("upper", "lower"):
        if name in arrays:
            _arguments.no_nan(arrays[name], name)
    if "mean" in arrays:
        _arguments.finite(arrays["mean"], "mean")
    if "std" in arrays and not (np.isfinite(arrays["std"]) & (arrays["std"] > 0)).all():
        raise ValueError("std must be positive and finite")
    if not ((rho >= -1) & (rho <= 1)).all():
        raise ValueError("corr must lie in [-1, 1]")
    count = int(np.prod(shape[:-1], dtype=np.int64))

    def pairs(name):
        if name not in arrays:
            return None
        return np.ascontiguousarray(np.broadcast_to(arrays[name], shape)).reshape(count, 2)

    given = [pairs(name) for name in ("lower", "upper", "mean", "std")]
    rho = np.ascontiguousarray(np.broadcast_to(rho, shape[:-1])).reshape(count)
    out = np.empty(count)
    code = _native.bivariate_cdf(count, *(None if a is None else a.ctypes.data for a in given),
                                 rho.ctypes.data, df, out.ctypes.data)
    if code != _native.OK:
        _probability.raise_for(code, "corr")
    return out.reshape(shape[:-1])
