"""mvn_logcdf and mvt_logcdf: log-probabilities of rectangles."""
from . import _gradient, _probability
from ._arguments import ABSEPS, MAXPTS, RELEPS


def mvn_logcdf(upper, *positional, lower=None, mean=None, cov=None, corr=None,
               method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
               allow_empty=False, seed=None, threads=None, progress=False, first_row=0,
               error_rule="honest", gradient=False):
    """Log-probabilities of rectangles of a multivariate normal.

    log P(lower <= X <= upper), with the arguments of :func:`mvn_cdf` (only
    the upper limit is positional).
    The method "tilted" computes log P natively, with relative accuracy
    however small P is (1e-300 and below); "auto" chooses between the
    lattice and the tilted method for each rectangle. The other methods
    give the log of their probability.

    Tolerances bound the error of log P, which is the relative error of P:
    the tolerance is met when ``error <= max(abseps, releps)``.

    Returns
    -------
    Result
        ``value`` = log P, ``error`` = its error estimate (``inf`` when P
        has no lower bound yet), ``status``, ``evaluations``, ``seed``, and
        ``method``: the library's number of the method that answered (0
        lattice, 5 tilted).

    Examples
    --------
    >>> import math, ormid
    >>> r = ormid.mvn_logcdf([-10, -10], corr=0.5, method="tilted", seed=1)
    >>> abs(float(r) - math.log(ormid.bvn_cdf([-10, -10], corr=0.5)[()])) < 1e-3
    True

    With ``gradient=True`` the result also holds ``d_lower``, ``d_upper``,
    ``d_mean`` (shape ``(..., n)``) and ``d_cov`` (``(..., n, n)``), the
    gradient of log P, with error estimates ``e_lower`` ... ``e_cov`` (see
    :class:`ormid._gradient.GradientResult`). P and the conditional
    probabilities the gradient is made of are then computed to the relative
    tolerance ``releps`` (2.5e-4 when it is 0); ``abseps`` is not used.

    >>> g = ormid.mvn_logcdf([0.5, 1.0], corr=0.3, gradient=True, seed=1)
    >>> g.d_cov.shape, bool(abs(g.d_mean + g.d_upper).max() < 1e-12)
    ((2, 2), True)
    """
    _probability.refuse_positional("mvn_logcdf", positional)
    if gradient:
        return _gradient.logcdf_gradient(
            "mvn_logcdf", upper, lower=lower, mean=mean, cov=cov, corr=corr, method=method,
            abseps=abseps, releps=releps, maxpts=maxpts, allow_empty=allow_empty, seed=seed,
            threads=threads, first_row=first_row, progress=progress, error_rule=error_rule)
    return _probability.cdf(_probability.parse_call(
        "mvn_logcdf", upper, positional, lower=lower, mean=mean, cov=cov, corr=corr,
        method=method, abseps=abseps, releps=releps, maxpts=maxpts, allow_empty=allow_empty,
        seed=seed, threads=threads, first_row=first_row, progress=progress,
        error_rule=error_rule), log=True)


def mvt_logcdf(upper, *positional, lower=None, mean=None, cov=None, corr=None, df=None,
               delta=None, method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
               allow_empty=False, seed=None, threads=None, progress=False, first_row=0,
               error_rule="honest", gradient=False):
    """Log-probabilities of rectangles of a multivariate Student t.

    log P(lower <= X <= upper), with the arguments of :func:`mvt_cdf`
    (``delta`` with the lattice method only). Tolerances and the result as
    in :func:`mvn_logcdf`, ``gradient=True`` too (central t only).
    """
    _probability.refuse_positional("mvt_logcdf", positional)
    if df is None:
        raise TypeError("mvt_logcdf needs df (use mvn_logcdf for the normal)")
    if gradient:
        return _gradient.logcdf_gradient(
            "mvt_logcdf", upper, delta=delta, lower=lower, mean=mean, cov=cov, corr=corr, df=df,
            method=method, abseps=abseps, releps=releps, maxpts=maxpts, allow_empty=allow_empty,
            seed=seed, threads=threads, first_row=first_row, progress=progress,
            error_rule=error_rule)
    return _probability.cdf(_probability.parse_call(
        "mvt_logcdf", upper, positional, lower=lower, mean=mean, cov=cov, corr=corr, df=df,
        delta=delta, method=method, abseps=abseps, releps=releps, maxpts=maxpts,
        allow_empty=allow_empty, seed=seed, threads=threads, first_row=first_row,
        progress=progress, error_rule=error_rule), log=True)
