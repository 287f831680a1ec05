"""Frozen distributions: a multivariate normal or Student t built once from
its parameters, with the rectangle probability, density, quantile and
random variates as methods.

The matrix is checked once, when the distribution is made (symmetry,
positive semidefiniteness, variances), and its factor for the density and
the variates is computed then too. ``cdf`` goes through the very call path
of :func:`ormid.mvn_cdf` / :func:`ormid.mvt_cdf` with the matrix already
checked, so the same arguments and seed give the same bits.
"""
import math

import numpy as np

from . import _arguments, _logcdf, _probability, _quantile
from ._arguments import ABSEPS, MAXPTS, RELEPS

_LOG_2PI = math.log(2 * math.pi)


class _Frozen:
    _df = None  # None: normal

    def __init__(self, location, matrix, location_name, matrix_name):
        matrix = _arguments.real_array(1.0 if matrix is None else matrix, matrix_name)
        if location is None:
            n = 1 if matrix.ndim == 0 else matrix.shape[0]
            location = np.zeros(n)
        location = _arguments.real_array(location, location_name)
        if location.ndim == 0:
            location = location.reshape(1)
        if location.ndim != 1:
            raise ValueError("%s must be a vector (n,), not of shape %s"
                             % (location_name, location.shape))
        n = location.shape[0]
        if matrix.ndim == 0:
            matrix = float(matrix) * np.eye(n)
        elif matrix.ndim == 1:
            matrix = np.diag(matrix)
        if matrix.shape != (n, n):
            raise ValueError("%s must be a %d x %d matrix for %s of length %d, not of shape %s"
                             % (matrix_name, n, n, location_name, n, matrix.shape))
        _arguments.finite(location, location_name)
        self._n = n
        self._location = np.ascontiguousarray(location)
        self._matrix = np.ascontiguousarray(matrix)
        self._checked = _probability.CheckedMatrix(self._matrix, None, n)
        # Let the library check what the rows share (positive
        # semidefiniteness included) with a batch of no rows.
        shared = _probability.prepare(np.zeros(n), None, None, self._checked, None,
                                      self._df, None, "lattice", ABSEPS, RELEPS, MAXPTS).shared
        _probability.check_shared(shared)
        self._factor = None   # Cholesky factor for the density, on first use
        self._root = None     # a square root for the variates, on first use

    @property
    def dim(self):
        return self._n

    def _cdf_function(self):
        raise NotImplementedError

    def cdf(self, upper, *positional, lower=None, method="lattice", abseps=ABSEPS,
            releps=RELEPS, maxpts=MAXPTS, allow_empty=False, seed=None, threads=None,
            progress=False, first_row=0, error_rule="honest"):
        """P(lower <= X <= upper) for every rectangle of the broadcast limits
        (shape (..., n)); the arguments and the Result are those of
        :func:`ormid.mvn_cdf`, only the upper limit positional."""
        _probability.refuse_positional(type(self).__name__ + ".cdf", positional)
        for name, limits in (("upper", upper), ("lower", lower)):
            shape = np.shape(limits) if limits is not None else (self._n,)
            if shape and shape[-1] != self._n:
                raise ValueError("the distribution has %d variables but %s has %d on its "
                                 "last axis" % (self._n, name, shape[-1]))
        return _probability.cdf(_probability.parse_call(
            type(self).__name__ + ".cdf", upper, (), lower=lower, mean=self._location,
            cov=self._checked, df=self._df, method=method, abseps=abseps, releps=releps,
            maxpts=maxpts, allow_empty=allow_empty, seed=seed, threads=threads,
            first_row=first_row, progress=progress, error_rule=error_rule))

    def logcdf(self, upper, *positional, **options):
        """log P(lower <= X <= upper), through the log-space function of the
        package (same arguments as :meth:`cdf`)."""
        _probability.refuse_positional(type(self).__name__ + ".logcdf", positional)
        if self._df is None:
            return _logcdf.mvn_logcdf(upper, mean=self._location, cov=self._checked, **options)
        return _logcdf.mvt_logcdf(upper, mean=self._location, cov=self._checked, df=self._df,
                                  **options)

    def _cholesky(self):
        if self._factor is None:
            try:
                factor = np.linalg.cholesky(self._matrix)
            except np.linalg.LinAlgError:
                raise ValueError("the matrix is singular: the distribution has no density")
            self._factor = (factor, 2 * float(np.log(np.diag(factor)).sum()))
        return self._factor

    def _mahalanobis(self, x):
        x = _arguments.real_array(x, "x")
        if x.ndim == 0 or x.shape[-1] != self._n:
            raise ValueError("x must have shape (..., %d), not %s" % (self._n, x.shape))
        factor, log_det = self._cholesky()
        centred = (x - self._location).reshape(-1, self._n).T
        solved = np.linalg.solve(factor, centred)
        return (solved * solved).sum(axis=0).reshape(x.shape[:-1]), log_det

    def pdf(self, x):
        """The density at the points x (shape (..., n))."""
        return np.exp(self.logpdf(x))

    def rvs(self, size=None, *, seed=None):
        """Random variates: shape (n,) for size None, else size + (n,).
        seed: an int, a numpy Generator, or None (fresh entropy)."""
        generator = seed if isinstance(seed, np.random.Generator) else \
            np.random.default_rng(seed)
        shape = () if size is None else ((size,) if np.ndim(size) == 0 else tuple(size))
        if self._root is None:
            # The symmetric square root serves singular matrices too.
            values, vectors = np.linalg.eigh(self._matrix)
            self._root = vectors * np.sqrt(np.clip(values, 0, None))
        normal = generator.standard_normal(shape + (self._n,)) @ self._root.T
        if self._df is not None and self._df != np.inf:
            scale = np.sqrt(generator.chisquare(self._df, size=shape) / self._df)
            normal = normal / np.asarray(scale)[..., None]
        return normal + self._location


class multivariate_normal(_Frozen):
    """A frozen multivariate normal distribution N(mean, cov).

    Parameters
    ----------
    mean : array_like, shape (n,), optional
        Mean (default zeros of the matrix's order).
    cov : array_like, shape (n, n), (n,) or float, optional
        Covariance matrix (a vector: its diagonal; a float: that times the
        identity; default 1). Checked once, here: symmetric, positive
        semidefinite (singular allowed), no zero variance.

    Examples
    --------
    >>> import ormid
    >>> X = ormid.multivariate_normal([0, 0], [[1, 0.5], [0.5, 1]])
    >>> round(float(X.cdf([0, 0], seed=1)), 12)      # 1/4 + asin(1/2)/(2 pi)
    0.333333333333
    >>> round(float(X.pdf([0, 0])), 6)                # 1 / (2 pi sqrt(3/4))
    0.183776
    """

    def __init__(self, mean=None, cov=None):
        super().__init__(mean, cov, "mean", "cov")

    @property
    def mean(self):
        return self._location.copy()

    @property
    def cov(self):
        return self._matrix.copy()

    def logpdf(self, x):
        """The log-density at the points x (shape (..., n))."""
        distance, log_det = self._mahalanobis(x)
        return -0.5 * (self._n * _LOG_2PI + log_det + distance)

    def quantile(self, p, *, tail="lower", **options):
        """The equicoordinate quantile (see :func:`ormid.mvn_quantile`)."""
        return _quantile.mvn_quantile(p, cov=self._matrix, mean=self._location, tail=tail,
                                      **options)

    def __repr__(self):
        return "multivariate_normal(mean=%s, cov=%s)" % (self._location.tolist(),
                                                         self._matrix.tolist())


class multivariate_t(_Frozen):
    """A frozen multivariate Student t distribution: X = loc + T with T
    Student t of ``df`` degrees of freedom and scale matrix ``shape``.

    Parameters
    ----------
    loc : array_like, shape (n,), optional
        Location (default zeros).
    shape : array_like, shape (n, n), (n,) or float, optional
        Scale matrix (default 1), checked once as the covariance of
        :class:`multivariate_normal` is.
    df : float
        Degrees of freedom, as in :func:`ormid.mvt_cdf` (``inf``: the
        normal).

    Examples
    --------
    >>> import ormid
    >>> T = ormid.multivariate_t([0, 0], [[1, 0.5], [0.5, 1]], df=4)
    >>> round(float(T.cdf([0, 0], seed=1)), 12)       # the orthant of any df
    0.333333333333
    """

    def __init__(self, loc=None, shape=None, df=None):
        if df is None:
            raise TypeError("multivariate_t needs df")
        df_value, per_row = _probability.degrees_of_freedom(df, "lattice")
        if per_row is not None:
            raise TypeError("df must be one number")
        self._df = df_value if df_value != np.inf else np.inf
        super().__init__(loc, shape, "loc", "shape")

    @property
    def loc(self):
        return self._location.copy()

    @property
    def shape(self):
        return self._matrix.copy()

    @property
    def df(self):
        return self._df

    def logpdf(self, x):
        """The log-density at the points x (shape (..., n))."""
        distance, log_det = self._mahalanobis(x)
        n, df = self._n, self._df
        if df == np.inf:
            return -0.5 * (n * _LOG_2PI + log_det + distance)
        return (math.lgamma((df + n) / 2) - math.lgamma(df / 2)
                - 0.5 * n * math.log(df * math.pi) - 0.5 * log_det
                - 0.5 * (df + n) * np.log1p(distance / df))

    def quantile(self, p, *, tail="lower", **options):
        """The equicoordinate quantile (see :func:`ormid.mvt_quantile`)."""
        return _quantile.mvt_quantile(p, df=self._df, cov=self._matrix, mean=self._location,
                                      tail=tail, **options)

    def __repr__(self):
        return "multivariate_t(loc=%s, shape=%s, df=%r)" % (
            self._location.tolist(), self._matrix.tolist(), self._df)
