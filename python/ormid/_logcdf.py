"""mvn_logcdf and mvt_logcdf: log-probabilities of rectangles."""
from . import _probability


def mvn_logcdf(upper, lower=None, mean=None, cov=None, corr=None, *, method="lattice",
               abseps=1e-3, releps=0.0, maxpts=None, seed=None, threads=None, progress=False,
               first_row=0):
    """Log-probabilities of rectangles of a multivariate normal.

    log P(lower <= X <= upper), with the arguments of :func:`mvn_cdf`.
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
    """
    return _probability.cdf(upper, lower, mean, cov, corr, None, None, method, abseps,
                            releps, maxpts, seed, threads, first_row, progress, log=True)


def mvt_logcdf(upper, lower=None, mean=None, cov=None, corr=None, *, df, delta=None,
               method="lattice", abseps=1e-3, releps=0.0, maxpts=None, seed=None,
               threads=None, progress=False, first_row=0):
    """Log-probabilities of rectangles of a multivariate Student t.

    log P(lower <= X <= upper), with the arguments of :func:`mvt_cdf`
    (``delta`` with the lattice method only). Tolerances and the result as
    in :func:`mvn_logcdf`.
    """
    if df is None:
        raise TypeError("mvt_logcdf needs df (use mvn_logcdf for the normal)")
    return _probability.cdf(upper, lower, mean, cov, corr, df, delta, method, abseps,
                            releps, maxpts, seed, threads, first_row, progress, log=True)
