"""Equicoordinate quantiles: the critical values of many-to-one and
all-pairs comparison procedures."""
import ctypes

import numpy as np

from . import _arguments, _native, _probability
from ._result import QuantileResult

QuantileResult._describe = staticmethod(_native.status_message)


def mvn_quantile(p, cov=None, *, corr=None, mean=None, tail="lower", df=None,
                 method="lattice", abseps=1e-4, releps=0.0, maxpts=None, tolerance=0.0,
                 seed=None, error_rule="honest"):
    """Equicoordinate quantile of a multivariate normal or Student t.

    The q with, for every coordinate at once,

    - ``tail="lower"``: P(X_i <= q for all i) = p;
    - ``tail="upper"``: P(X_i > q for all i) = p;
    - ``tail="both"``: P(-q <= X_i <= q for all i) = p (with a nonzero
      mean, the limits are -q and q on the scale of X).

    The probability is computed with common random numbers (the same
    stream for every trial q), so it is a deterministic increasing function
    of q and Brent's method finds its root.

    Parameters
    ----------
    p : float or array_like
        Probabilities in (0, 1); one quantile each.
    cov : array_like, shape (n, n), optional
        Covariance (for t: scale) matrix.
    corr : array_like, shape (n, n), optional
        Correlation matrix instead of ``cov``.
    mean : array_like, shape (n,), optional
        Mean (default 0).
    tail : {"lower", "upper", "both"}, optional
    df : int or float, optional
        Degrees of freedom of a Student t (1 to 100000); None or inf: normal.
    method : str, optional
        As in :func:`mvt_cdf` (the classic methods need ``df``).
    abseps, releps, maxpts : optional
        Tolerances and budget of each probability evaluation.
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

    >>> import numpy as np, ormid
    >>> corr = np.full((4, 4), 0.5) + 0.5 * np.eye(4)
    >>> q = ormid.mvn_quantile(0.95, corr=corr, tail="both", seed=1)
    >>> round(float(q), 2)
    2.44
    """
    if cov is None and corr is None:
        raise TypeError("mvn_quantile needs cov or corr (a matrix of shape (n, n))")
    for name, matrix in (("cov", cov), ("corr", corr)):
        if matrix is not None and np.ndim(matrix) != 2:
            raise ValueError("%s must be a matrix of shape (n, n), not of shape %s"
                             % (name, np.shape(matrix)))
    n = np.shape(cov if cov is not None else corr)[0]
    probabilities = _arguments.real_array(p, "p")
    bad = ~((probabilities > 0) & (probabilities < 1))
    if bad.any():
        raise ValueError("p must lie strictly between 0 and 1, not %r"
                         % probabilities[bad].flat[0])
    tail = _arguments.choice(tail, "tail", _arguments.TAILS)
    prepared = _probability.prepare(np.zeros(n), None, mean, cov, corr,
                                    None if df is None or df == np.inf else df, None,
                                    method, abseps, releps, maxpts, error_rule)
    tolerance = _arguments.tolerance(tolerance, "tolerance")
    seed = _arguments.seed(seed)
    shared = prepared.shared
    mean_vector = None if mean is None else np.ascontiguousarray(
        np.broadcast_to(_arguments.real_array(mean, "mean"), (n,)))
    problem = shared.native(mean_vector)
    options = shared.options(1)
    fields = ("quantile", "error", "probability", "status")
    out = {name: np.empty(probabilities.shape, dtype=np.int64 if name == "status" else float)
           for name in fields}
    with _native.contexts.borrowed(seed) as context:
        for index, probability in np.ndenumerate(probabilities):
            result = _native.QuantileResult()
            _native.quantile_result_init(ctypes.byref(result))
            code = _native.quantile(context, ctypes.byref(problem), float(probability),
                                    _native.TAILS[tail], tolerance, ctypes.byref(options),
                                    ctypes.byref(result))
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
