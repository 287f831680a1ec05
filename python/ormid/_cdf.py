"""mvn_cdf and mvt_cdf: the public functions over the batch."""
from . import _probability


def mvn_cdf(upper, lower=None, mean=None, cov=None, corr=None, *, method="lattice",
            abseps=1e-4, releps=0.0, maxpts=None, seed=None, threads=None, progress=False,
            first_row=0, error_rule="honest"):
    """Multivariate normal probabilities of rectangles.

    P(lower <= X <= upper) for X normal with the given mean and covariance
    (or correlation) matrix, for every rectangle of the broadcast limits.

    Parameters
    ----------
    upper : array_like, shape (..., n)
        Upper limits; ``inf`` allowed. The leading axes index rectangles.
    lower : array_like, shape (..., n), optional
        Lower limits (default ``-inf``); broadcast against ``upper``.
    mean : array_like, shape (..., n), optional
        Mean of X (default 0), broadcast like the limits.
    cov : array_like, shape (n, n), optional
        Covariance matrix, symmetric and positive semidefinite with a
        positive diagonal. The limits are standardised as
        ``(limit - mean) / sqrt(diag(cov))``.
    corr : array_like, shape (n, n), or float, optional
        Correlation matrix instead of ``cov`` (a float: that correlation
        between every pair). Neither given: independent standard normals.
    method : {"lattice"}, optional
        The randomized lattice method handles the normal up to 100
        variables; the four other methods compute Student t only.
    abseps, releps : float, optional
        The tolerance is ``max(abseps, releps * |value|)``.
    maxpts : int, optional
        Evaluation budget per rectangle (default: the library's, 10^6).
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
    >>> round(float(result), 5), int(result.status)
    (0.25, 0)

    With a mean and a covariance, two rectangles in one call:

    >>> cov = [[4.0, 1.0], [1.0, 1.0]]
    >>> result = ormid.mvn_cdf([[1, 2], [3, 4]], mean=[1, 2], cov=cov, seed=1)
    >>> result.value.shape
    (2,)
    """
    return _probability.cdf(upper, lower, mean, cov, corr, None, None, method, abseps,
                            releps, maxpts, seed, threads, first_row, progress, error_rule)


def mvt_cdf(upper, lower=None, mean=None, cov=None, corr=None, *, df, delta=None,
            method="lattice", abseps=1e-4, releps=0.0, maxpts=None, seed=None, threads=None,
            progress=False, first_row=0, error_rule="honest"):
    """Multivariate Student t probabilities of rectangles.

    P(lower <= X <= upper) for X = mean + D T, D = sqrt(diag(cov)), T a
    Student t vector with ``df`` degrees of freedom and the correlation
    matrix of ``cov`` (``cov`` is the scale matrix), or the non-central
    T = (Z + delta) / sqrt(chi2_df / df) with ``delta``.

    Parameters
    ----------
    upper, lower, mean, cov, corr
        As in :func:`mvn_cdf`.
    df : int or float
        Degrees of freedom, a whole number from 1 to 100000, or ``inf`` for
        the normal.
    delta : array_like, shape (n,), optional
        Non-centralities in standardised units (method "lattice" only).
    method : {"lattice", "crude", "korobov", "subregion", "spherical"}, optional
        Randomized lattice (up to 100 variables), randomized crude Monte
        Carlo, Korobov lattice rules, deterministic subregion adaptive
        cubature (up to 20), or stochastic spherical-radial (up to 50).
    abseps, releps, maxpts, seed, threads, progress, first_row, error_rule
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
    if df is None:
        raise TypeError("mvt_cdf needs df (use mvn_cdf for the normal)")
    return _probability.cdf(upper, lower, mean, cov, corr, df, delta, method, abseps,
                            releps, maxpts, seed, threads, first_row, progress, error_rule)
