"""Checks of the caller's arguments, each naming the argument it refuses.

Everything a call needs is checked here before the library is asked for
anything, so a call that raises has computed nothing.
"""
import numbers
import operator
import secrets

import numpy as np

METHODS = ("lattice", "crude", "korobov", "subregion", "spherical")
TAILS = ("lower", "upper", "both")


def real_array(value, name):
    """value as a float64 array; TypeError unless it holds real numbers."""
    if value is None:
        raise TypeError("%s is required" % name)
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as failure:
        raise TypeError("%s must be an array of real numbers: %s" % (name, failure)) from None
    if array.dtype == object or not (np.issubdtype(array.dtype, np.number)
                                     or array.dtype == np.bool_):
        raise TypeError("%s must be an array of real numbers, not %s" % (name, array.dtype))
    if np.iscomplexobj(array):
        raise TypeError("%s must be real, not complex" % name)
    return array.astype(np.float64, copy=False)


def no_nan(array, name):
    if np.isnan(array).any():
        where = tuple(int(i) for i in np.argwhere(np.isnan(array))[0])
        raise ValueError("%s must not be NaN (NaN at index %s)" % (name, where))


def finite(array, name):
    if not np.isfinite(array).all():
        where = tuple(int(i) for i in np.argwhere(~np.isfinite(array))[0])
        raise ValueError("%s must be finite (%r at index %s)" % (name, array[where], where))


def vectors(named):
    """Broadcasts the given (name, array-like) pairs, None skipped, to one
    shape (..., n); returns (shape, dict of float64 arrays)."""
    arrays = {name: real_array(value, name) for name, value in named if value is not None}
    for name, array in arrays.items():
        if array.ndim == 0:
            raise ValueError("%s must have shape (..., n) with n variables on its last "
                             "axis, not a scalar" % name)
    try:
        shape = np.broadcast_shapes(*(array.shape for array in arrays.values()))
    except ValueError:
        raise ValueError("%s do not broadcast together: shapes %s" % (
            _names(arrays), ", ".join(str(a.shape) for a in arrays.values()))) from None
    return shape, arrays


def _names(arrays):
    names = list(arrays)
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


def square_matrix(value, name, n):
    """An n x n float64 matrix of finite numbers."""
    matrix = real_array(value, name)
    if matrix.ndim != 2 or matrix.shape[0] != matrix.shape[1]:
        raise ValueError("%s must be a square matrix, not of shape %s" % (name, matrix.shape))
    if matrix.shape[0] != n:
        raise ValueError("%s is %d x %d but the limits have %d variables on their last axis"
                         % (name, matrix.shape[0], matrix.shape[1], n))
    finite(matrix, name)
    return np.ascontiguousarray(matrix)


def dispersion(cov, corr, n):
    """("cov" or "corr", n x n matrix): the covariance or the correlation
    matrix, exactly one of them, or the identity when neither is given. A
    scalar corr means that correlation between every pair."""
    if cov is not None and corr is not None:
        raise TypeError("give cov or corr, not both")
    if corr is not None and np.ndim(corr) == 0:
        rho = real_array(corr, "corr")
        finite(rho, "corr")
        matrix = np.full((n, n), float(rho))
        np.fill_diagonal(matrix, 1.0)
        return "corr", matrix
    if corr is not None:
        return "corr", square_matrix(corr, "corr", n)
    if cov is not None:
        return "cov", square_matrix(cov, "cov", n)
    return "corr", np.eye(n)


def choice(value, name, allowed):
    if not isinstance(value, str):
        raise TypeError("%s must be a string, one of %s" % (name, ", ".join(allowed)))
    if value not in allowed:
        raise ValueError("%s must be one of %s, not %r" % (name, ", ".join(allowed), value))
    return value


def count(value, name, minimum=0, maximum=None, allow_none=False):
    """A whole number in [minimum, maximum]; a float is taken when it is
    whole (maxpts=1e6), bool never."""
    if value is None and allow_none:
        return None
    if isinstance(value, bool):
        raise TypeError("%s must be a whole number, not %r" % (name, value))
    try:
        value = operator.index(value)
    except TypeError:
        if not (isinstance(value, numbers.Real) and float(value).is_integer()):
            raise TypeError("%s must be a whole number, not %r" % (name, value)) from None
        value = int(value)
    if value < minimum or (maximum is not None and value > maximum):
        bound = ("at least %d" % minimum if maximum is None
                 else "between %d and %d" % (minimum, maximum))
        raise ValueError("%s must be %s, not %d" % (name, bound, value))
    return value


ERROR_RULES = {"honest": 0, "library": 1}


def error_rule(value):
    """The library's code of an error rule name."""
    return ERROR_RULES[choice(value, "error_rule", tuple(ERROR_RULES))]


def tolerance(value, name):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError("%s must be a real number, not %r" % (name, value))
    value = float(value)
    if not (value >= 0 and np.isfinite(value)):
        raise ValueError("%s must be a finite number >= 0, not %r" % (name, value))
    return value


def seed(value):
    """The seed as a 64-bit unsigned integer; None draws a fresh one from
    the operating system."""
    if value is None:
        return secrets.randbits(64)
    return count(value, "seed", 0, 2**64 - 1)
