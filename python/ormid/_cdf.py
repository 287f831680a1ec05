"""mvn_cdf and mvt_cdf: the public functions over the batch.

Both take the upper limit by position and everything else by keyword, and
hand their arguments to the one parser of the rectangle functions
(_probability.parse_call), which the log forms share.
"""
from . import _probability
from ._arguments import ABSEPS, MAXPTS, RELEPS


def mvn_cdf(upper, *positional, lower=None, mean=None, cov=None, corr=None, method="lattice",
            abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS, allow_empty=False, seed=None,
            threads=None, progress=False, first_row=0, error_rule="honest"):
    """Multivariate normal probabilities of rectangles.

    P(lower <= X <= upper) for X normal with the given mean and covariance
    (or correlation) matrix, for every rectangle of the broadcast limits.

    Parameters
    ----------
    upper : array_like, shape (..., n)
        Upper limits; ``inf`` allowed. The leading axes index rectangles.
        The only positional argument: everything else is keyword-only, so
        scipy's order (x, mean, cov) or R's (lower, upper) is a TypeError
        instead of a different question answered.
    lower : array_like, shape (..., n), optional
        Lower limits (default ``-inf``); broadcast against ``upper``. A
        lower limit above its upper limit is a ValueError naming the
        rectangle and coordinate, unless ``allow_empty=True`` (probability
        0 then).
    mean : array_like, shape (..., n), optional
        Mean of X (default 0), broadcast like the limits.
    cov : array_like, shape (n, n) or (..., n, n), optional
        Covariance matrix, symmetric and positive semidefinite with a
        positive diagonal. The limits are standardised as
        ``(limit - mean) / sqrt(diag(cov))``. A stack of matrices
        broadcasts with the limits' leading axes: one matrix per rectangle
        (rectangles sharing a matrix share its checks), each rectangle's
        result that of its separate call.
    corr : array_like, shape (n, n) or (..., n, n), or float, optional
        Correlation matrix instead of ``cov`` (a float: that correlation
        between every pair). Neither given: independent standard normals.
    method : {"lattice", "tilted", "auto"}, optional
        The randomized lattice method handles the normal up to 100
        variables; "tilted" (importance sampling with relative accuracy
        for small probabilities) and "auto" (lattice or tilted per
        rectangle) too; the four other methods compute Student t only.
    abseps, releps : float, optional
        The tolerance is ``max(abseps, releps * |value|)`` (defaults 1e-4
        and 0, as in the C library and the command line).
    maxpts : int, optional
        Evaluation budget per rectangle (default 10^6).
    allow_empty : bool, optional
        Accept lower limits above upper limits (empty rectangles).
    seed : int, optional
        Seed in [0, 2^64); the same seed gives the same numbers to the bit.
        None draws a fresh one from the operating system (``result.seed``).
    threads : int, optional
        Threads of the batch; None or 0 uses every core. The results do not
        depend on it.
    progress : bool, optional
        Show a progress bar (tqdm) for a batch that runs longer than a second.
    first_row : int, optional
        Global index of the first rectangle: rectangle i uses the random
        stream of row ``first_row + i``, so a batch split into calls gives
        the numbers of the whole batch.
    error_rule : {"honest", "library"}, optional
        "honest" (default): status 0 only when the error meets the
        tolerance, with error estimates that cover the actual error at
        their stated rate; "library": the five libraries' own estimates and
        statuses, to the bit.

    Returns
    -------
    Result
        ``value``, ``error``, ``status`` (0 tolerance met, 1 budget spent),
        ``evaluations`` of the limits' leading shape, ``message``, ``seed``;
        ``float(result)`` for a single rectangle.

    Raises
    ------
    ValueError
        For shapes that do not fit, NaN limits, a non-finite mean, a matrix
        that is not symmetric, not positive semidefinite or has a zero
        variance, more variables than the method handles.
    TypeError
        For arguments of the wrong kind, or both ``cov`` and ``corr``.
    KeyboardInterrupt
        On Ctrl-C: the library stops the batch promptly.

    Examples
    --------
    The trivariate orthant with correlations 1/2 is 1/4:

    >>> import ormid
    >>> result = ormid.mvn_cdf([0, 0, 0], corr=0.5, abseps=1e-6, seed=1)
    >>> round(float(result), 6), int(result.status)
    (0.25, 0)

    With a mean and a covariance, two rectangles in one call:

    >>> cov = [[4.0, 1.0], [1.0, 1.0]]
    >>> result = ormid.mvn_cdf([[1, 2], [3, 4]], mean=[1, 2], cov=cov, seed=1)
    >>> result.value.shape
    (2,)
    """
    return _probability.cdf(_probability.parse_call(
        "mvn_cdf", upper, positional, lower=lower, mean=mean, cov=cov, corr=corr,
        method=method, abseps=abseps, releps=releps, maxpts=maxpts, allow_empty=allow_empty,
        seed=seed, threads=threads, first_row=first_row, progress=progress,
        error_rule=error_rule))


def mvt_cdf(upper, *positional, lower=None, mean=None, cov=None, corr=None, df=None,
            delta=None, method="lattice", abseps=ABSEPS, releps=RELEPS, maxpts=MAXPTS,
            allow_empty=False, seed=None, threads=None, progress=False, first_row=0,
            error_rule="honest"):
    """Multivariate Student t probabilities of rectangles.

    P(lower <= X <= upper) for X = mean + D T, D = sqrt(diag(cov)), T a
    Student t vector with ``df`` degrees of freedom and the correlation
    matrix of ``cov`` (``cov`` is the scale matrix), or the non-central
    T = (Z + delta) / sqrt(chi2_df / df) with ``delta``.

    Parameters
    ----------
    upper, lower, mean, cov, corr
        As in :func:`mvn_cdf`.
    df : float or array_like of shape (...)
        Degrees of freedom from 1 to 100000 (``inf``: the normal): any real
        number with the lattice method (fractional df such as
        Welch-Satterthwaite's), whole numbers with the others. An array
        gives each rectangle its df, broadcast with the limits.
    delta : array_like, shape (n,), optional
        Non-centralities in standardised units (method "lattice" only).
    method : {"lattice", "crude", "korobov", "subregion", "spherical", "tilted", "auto"}, optional
        Randomized lattice (up to 100 variables), randomized crude Monte
        Carlo, Korobov lattice rules, deterministic subregion adaptive
        cubature (up to 20), stochastic spherical-radial (up to 50), tilted
        importance sampling (up to 100, small probabilities), or the
        automatic choice between lattice and tilted.
    abseps, releps, maxpts, allow_empty, seed, threads, progress, first_row, error_rule
        As in :func:`mvn_cdf`; the spherical method counts ``maxpts`` in
        directions.

    Returns
    -------
    Result

    Examples
    --------
    The bivariate t orthant is the normal one at every df, 1/3 at r = 1/2:

    >>> import ormid
    >>> result = ormid.mvt_cdf([0, 0], corr=0.5, df=3, seed=1)
    >>> round(float(result), 12)
    0.333333333333
    >>> float(ormid.mvt_cdf([0, 0, 0], corr=0.5, df=5, method="subregion",
    ...                     abseps=1e-5)) - 0.25 < 1e-5
    True
    """
    _probability.refuse_positional("mvt_cdf", positional)
    if df is None:
        raise TypeError("mvt_cdf needs df (use mvn_cdf for the normal)")
    return _probability.cdf(_probability.parse_call(
        "mvt_cdf", upper, positional, lower=lower, mean=mean, cov=cov, corr=corr, df=df,
        delta=delta, method=method, abseps=abseps, releps=releps, maxpts=maxpts,
        allow_empty=allow_empty, seed=seed, threads=threads, first_row=first_row,
        progress=progress, error_rule=error_rule))
