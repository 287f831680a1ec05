"""Equicoordinate quantiles: the critical values of many-to-one and
all-pairs comparison procedures."""
import ctypes

import numpy as np

from . import _arguments, _cancellable, _native, _probability
from ._arguments import ABSEPS, MAXPTS, RELEPS
from ._result import QuantileResult

QuantileResult._describe = staticmethod(_native.status_message)


def mvn_quantile(p, *positional, cov=None, corr=None, dim=None, mean=None, tail="lower",
                 df=None, method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
                 tolerance=0.0, seed=None, error_rule="honest"):
    """Equicoordinate quantile of a multivariate normal.

    The q with, for every coordinate at once,

    - ``tail="lower"``: P(X_i <= q for all i) = p;
    - ``tail="upper"``: P(X_i > q for all i) = p;
    - ``tail="both"``: P(-q <= X_i <= q for all i) = p. The limits are -q
      and q on the scale of X whatever the mean: with a nonzero mean this
      is not P(|X_i - mean_i| <= q).

    The probability is computed with common random numbers (the same
    stream for every trial q), so it is a deterministic increasing function
    of q and Brent's method finds its root.

    Parameters
    ----------
    p : float or array_like
        Probabilities in (0, 1); one quantile each. The only positional
        argument.
    cov : array_like, shape (n, n), optional
        Covariance (for t: scale) matrix.
    corr : array_like, shape (n, n), or float, optional
        Correlation matrix instead of ``cov``; a float is that correlation
        between every pair of ``dim`` variables.
    dim : int, optional
        Number of variables, needed with a single correlation only.
    mean : array_like, shape (n,), optional
        Mean (default 0).
    tail : {"lower", "upper", "both"}, optional
    df : float, optional
        As in :func:`mvt_quantile` (None or inf: normal); kept here for
        callers of earlier versions.
    method : str, optional
        As in :func:`mvt_cdf` (the classic methods need ``df``).
    abseps, releps, maxpts : optional
        Tolerances and budget of each probability evaluation (the defaults
        of every function: 1e-4, 0, 10^6).
    tolerance : float, optional
        Absolute tolerance on q; 0 chooses one from the probability's.
    seed : int, optional
        Seed of the common random numbers; None draws one (``result.seed``).
    error_rule : {"honest", "library"}, optional
        "honest" (default): status 0 only when the error meets the
        tolerance, with error estimates that cover the actual error at
        their stated rate; "library": the five libraries' own estimates and
        statuses, to the bit.

    Returns
    -------
    QuantileResult
        ``quantile``, ``error`` (of q), ``probability``, ``status``,
        ``message`` of the shape of ``p``; ``float(result)`` for one p.

    Examples
    --------
    The two-sided Dunnett critical value for four comparisons with a
    control (equal groups: correlations 1/2) at the 5% level, normal case:

    >>> import ormid
    >>> q = ormid.mvn_quantile(0.95, corr=0.5, dim=4, tail="both", seed=1)
    >>> round(float(q), 2)
    2.44
    """
    _refuse_positional("mvn_quantile", positional)
    return quantile(p, cov, corr, dim, mean, tail, df, method, abseps, releps, maxpts,
                    tolerance, seed, error_rule)


def mvt_quantile(p, *positional, df=None, cov=None, corr=None, dim=None, mean=None,
                 tail="lower", method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
                 tolerance=0.0, seed=None, error_rule="honest"):
    """Equicoordinate quantile of a multivariate Student t.

    As :func:`mvn_quantile` for X = mean + D T, T a Student t vector with
    ``df`` degrees of freedom (``cov`` is the scale matrix).

    Parameters
    ----------
    p
        As in :func:`mvn_quantile`.
    df : float
        Degrees of freedom from 1 to 100000 (``inf``: the normal).
    cov, corr, dim, mean, tail, method, abseps, releps, maxpts, tolerance, seed, error_rule
        As in :func:`mvn_quantile`.

    Returns
    -------
    QuantileResult

    Examples
    --------
    One variable: the quantile is Student's t quantile, 2.2281 for 10 df:

    >>> import ormid
    >>> round(float(ormid.mvt_quantile(0.95, df=10, dim=1, corr=0.0, tail="both",
    ...                                seed=1)), 4)
    2.2281
    """
    _refuse_positional("mvt_quantile", positional)
    if df is None:
        raise TypeError("mvt_quantile needs df (use mvn_quantile for the normal)")
    return quantile(p, cov, corr, dim, mean, tail, df, method, abseps, releps, maxpts,
                    tolerance, seed, error_rule)


def _refuse_positional(function, positional):
    if positional:
        raise TypeError("%s(p, *, cov=None, corr=None, ...): only p is positional; name the "
                        "matrix (cov= or corr=) and the other arguments" % function)


def dimension(cov, corr, dim):
    """The number of variables from the matrix, or from dim with a single
    correlation (or with no matrix at all: independent variables)."""
    if dim is not None:
        dim = _arguments.count(dim, "dim", 1)
    for name, matrix in (("cov", cov), ("corr", corr)):
        if matrix is None:
            continue
        if name == "corr" and np.ndim(matrix) == 0:
            if dim is None:
                raise TypeError("corr=%r: a single correlation needs dim=, the number of "
                                "variables" % (matrix,))
            return dim
        if np.ndim(matrix) != 2:
            raise ValueError("%s must be a matrix of shape (n, n) or, for corr, one "
                             "number, not of shape %s" % (name, np.shape(matrix)))
        n = np.shape(matrix)[0]
        if dim is not None and dim != n:
            raise ValueError("dim=%d but %s is %d x %d" % (dim, name, n, n))
        return n
    if dim is None:
        raise TypeError("the quantile needs cov or corr (a matrix of shape (n, n)), or dim "
                        "for independent variables")
    return dim


def quantile(p, cov, corr, dim, mean, tail, df, method, abseps, releps, maxpts, tolerance,
             seed, error_rule="honest"):
    """The shared body of mvn_quantile and mvt_quantile."""
    if cov is not None and corr is not None:
        raise TypeError("give cov or corr, not both")
    n = dimension(cov, corr, dim)
    if df is not None and np.ndim(df) != 0:
        raise TypeError("df must be one number for the quantile, not an array")
    probabilities = _arguments.real_array(p, "p")
    bad = ~((probabilities > 0) & (probabilities < 1))
    if bad.any():
        raise ValueError("p must lie strictly between 0 and 1, not %r"
                         % probabilities[bad].flat[0])
    tail = _arguments.choice(tail, "tail", _arguments.TAILS)
    prepared = _probability.prepare(np.zeros(n), None, mean, cov, corr,
                                    None if df is None or df == np.inf else df, None,
                                    method, abseps, releps, maxpts, error_rule=error_rule)
    tolerance = _arguments.tolerance(tolerance, "tolerance")
    seed = _arguments.seed(seed)
    shared = prepared.shared
    mean_vector = None if mean is None else np.ascontiguousarray(
        np.broadcast_to(_arguments.real_array(mean, "mean"), (n,)))
    problem = shared.native(mean_vector)
    options = shared.options(1)
    # The library reports from inside each evaluation; Ctrl-C makes the
    # next report ask it to stop.
    state = _cancellable.Progress(0)
    callback = _native.ProgressCallback(lambda user, done, total:
                                        int(state.report(done, total)))
    options.progress = callback
    fields = ("quantile", "error", "probability", "status")
    out = {name: np.empty(probabilities.shape, dtype=np.int64 if name == "status" else float)
           for name in fields}
    with _native.contexts.borrowed(seed) as context:
        for index, probability in np.ndenumerate(probabilities):
            result = _native.QuantileResult()
            _native.quantile_result_init(ctypes.byref(result))
            code = _cancellable.run_here(
                lambda: _native.quantile(context, ctypes.byref(problem), float(probability),
                                         _native.TAILS[tail], tolerance,
                                         ctypes.byref(options), ctypes.byref(result)),
                state)
            if code == _native.ERR_NO_ROOT:
                raise ValueError("p = %r: no quantile found (%s); the probability may be "
                                 "beyond the reach of the tolerance abseps"
                                 % (float(probability), _native.strerror(code)))
            if code != _native.OK:
                _probability.raise_for(code, shared.matrix_name)
            for name in fields:
                out[name][index] = getattr(result, name)
    answer = QuantileResult(out["quantile"], out["error"], out["status"], seed)
    answer.probability = out["probability"]
    return answer
