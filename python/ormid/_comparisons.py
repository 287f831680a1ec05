"""Multiple comparisons of group means: critical values and single-step
adjusted p-values of many-to-one comparisons with a control (Dunnett) and
of all pairwise comparisons (Tukey), as equicoordinate quantiles and
rectangle probabilities of the comparisons' joint t distribution.

Groups of sizes n_0, ..., n_k with a common variance estimated on df
degrees of freedom (default: the pooled within-group df, N - groups; inf:
a known variance). A comparison of groups i and j is the standardized
difference D_ij = (mean_i - mean_j) / (s sqrt(1/n_i + 1/n_j)); the
comparisons are jointly Student t with the correlations their group
sizes give:

- many-to-one (D_i0, i = 1..k): corr(D_i0, D_j0) = lambda_i lambda_j with
  lambda_i = sqrt(n_i / (n_i + n_0));
- all pairs: the studentized range q = sqrt(2) max |D_ij| (Tukey-Kramer
  for unequal sizes, here with the exact joint law of the pairs, not a
  bound); the k(k-1)/2 differences have a singular correlation matrix of
  rank k - 1, which the lattice method integrates as it stands.
"""
import math

import numpy as np

from . import _arguments, _cdf, _quantile
from ._arguments import MAXPTS, RELEPS

ALTERNATIVES = ("two-sided", "greater", "less")
# The lattice method takes up to 100 variables: 14 groups of all pairs.
_MAX_PAIRS = 100
# Probabilities near 1 decide the quantiles and p-values: a tighter
# tolerance than the rectangle functions' default.
_ABSEPS = 1e-5


def _sizes(sizes, least):
    values = _arguments.real_array(sizes, "sizes")
    if values.ndim != 1 or values.size < least:
        raise ValueError("sizes must be a list of at least %d group sizes, not of shape %s"
                         % (least, values.shape))
    if not (np.all(values >= 1) and np.all(values == np.floor(values))
            and np.all(np.isfinite(values))):
        raise ValueError("sizes must be whole numbers of at least 1, not %s" % values.tolist())
    return values


def _df(df, sizes):
    """The degrees of freedom of the variance estimate (None: pooled)."""
    if df is None:
        df = float(sizes.sum() - sizes.size)
        if df < 1:
            raise ValueError("sizes leave %g degrees of freedom for the variance; give df"
                             % df)
    return df


def _alpha(alpha):
    values = _arguments.real_array(alpha, "alpha")
    if not np.all((values > 0) & (values < 1)):
        raise ValueError("alpha must lie strictly between 0 and 1")
    return values


def _alternative(alternative):
    return _arguments.choice(alternative, "alternative", ALTERNATIVES)


def many_to_one_correlation(sizes):
    """The correlation matrix of the k comparisons with the control (the
    first group)."""
    sizes = _sizes(sizes, 2)
    lam = np.sqrt(sizes[1:] / (sizes[1:] + sizes[0]))
    corr = np.outer(lam, lam)
    np.fill_diagonal(corr, 1.0)
    return corr


def pairs_correlation(sizes):
    """The (singular) correlation matrix of the standardized differences of
    all pairs i < j, in the order (0,1), (0,2), ..., (1,2), ..."""
    sizes = _sizes(sizes, 2)
    pairs = [(i, j) for i in range(sizes.size) for j in range(i + 1, sizes.size)]
    inverse = 1 / sizes
    m = len(pairs)
    cov = np.empty((m, m))
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            cov[a, b] = (inverse[i] * ((i == k) - (i == l))
                         - inverse[j] * ((j == k) - (j == l)))
    sd = np.sqrt(np.diag(cov))
    corr = cov / np.outer(sd, sd)
    np.fill_diagonal(corr, 1.0)
    return corr


def _distribution_options(df, seed, abseps, releps, maxpts):
    return dict(seed=seed, abseps=abseps, releps=releps, maxpts=maxpts)



def dunnett(alpha, sizes, *, df=None, alternative="two-sided", seed=None, abseps=_ABSEPS,
            releps=RELEPS, maxpts=MAXPTS):
    """Critical value of many-to-one comparisons with a control (Dunnett).

    The c such that, under the null hypothesis, every comparison statistic
    T_i = (mean_i - mean_0) / (s sqrt(1/n_i + 1/n_0)) stays inside the
    acceptance region with probability 1 - alpha: |T_i| <= c
    (``"two-sided"``), T_i <= c (``"greater"``), T_i >= c (``"less"``, c
    negative).

    Parameters
    ----------
    alpha : float or array_like
        Family-wise error rates in (0, 1).
    sizes : sequence of int
        Group sizes, the control first (at least two groups).
    df : float, optional
        Degrees of freedom of the variance estimate: default the pooled
        within-group df, sum(sizes) - len(sizes); ``inf`` for a known
        variance.
    alternative : {"two-sided", "greater", "less"}, optional
    seed, abseps, releps, maxpts : optional
        As in :func:`ormid.mvt_quantile` (abseps default 1e-5).

    Returns
    -------
    QuantileResult
        ``quantile`` the critical value, ``error`` its error estimate.

    Examples
    --------
    Four treatments against a control, ten per group (45 df), 5 %:

    >>> import ormid
    >>> round(float(ormid.dunnett(0.05, [10] * 5, seed=1)), 2)
    2.53
    >>> round(float(ormid.dunnett(0.05, [10] * 5, alternative="greater", seed=1)), 2)
    2.22
    """
    sizes = _sizes(sizes, 2)
    df = _df(df, sizes)
    alternative = _alternative(alternative)
    corr = many_to_one_correlation(sizes)
    probabilities = 1 - _alpha(alpha)
    result = _quantile.mvt_quantile(
        probabilities, df=df, corr=corr, tail="both" if alternative == "two-sided" else "lower",
        **_distribution_options(df, seed, abseps, releps, maxpts))
    if alternative == "less":
        result.quantile = -result.quantile
    return result


def tukey(alpha, sizes, *, df=None, seed=None, abseps=_ABSEPS, releps=RELEPS, maxpts=MAXPTS):
    """Critical value of all pairwise comparisons (Tukey), on the scale of
    the studentized range.

    The q such that, under the null hypothesis, every pair satisfies
    |mean_i - mean_j| / (s sqrt((1/n_i + 1/n_j) / 2)) <= q with probability
    1 - alpha; for equal sizes the upper alpha point of the studentized
    range of len(sizes) means with df degrees of freedom.

    Parameters
    ----------
    alpha : float or array_like
        Family-wise error rates in (0, 1).
    sizes : sequence of int
        Group sizes (2 to 14 groups; the k(k-1)/2 pairs are the variables).
    df, seed, abseps, releps, maxpts : optional
        As in :func:`dunnett`.

    Returns
    -------
    QuantileResult

    Examples
    --------
    >>> import ormid
    >>> round(float(ormid.tukey(0.05, [5, 5, 5], df=10, seed=1)), 2)    # tables: 3.88
    3.88
    """
    sizes = _pair_sizes(sizes)
    df = _df(df, sizes)
    result = _quantile.mvt_quantile(
        1 - _alpha(alpha), df=df, corr=pairs_correlation(sizes), tail="both",
        **_distribution_options(df, seed, abseps, releps, maxpts))
    result.quantile = result.quantile * math.sqrt(2)
    result.error = result.error * math.sqrt(2)
    return result


def _pair_sizes(sizes):
    sizes = _sizes(sizes, 2)
    pairs = sizes.size * (sizes.size - 1) // 2
    if pairs > _MAX_PAIRS:
        raise ValueError("%d groups make %d pairs; at most %d pairs (14 groups) can be "
                         "integrated" % (sizes.size, pairs, _MAX_PAIRS))
    return sizes


def dunnett_pvalues(statistics, sizes, *, df=None, alternative="two-sided", seed=None,
                    abseps=_ABSEPS, releps=RELEPS, maxpts=MAXPTS):
    """Single-step adjusted p-values of many-to-one comparisons.

    For each observed statistic t (of any comparison with the control),
    the probability under the null hypothesis that some comparison is at
    least as extreme: 1 - P(|T_j| <= |t| for all j) (two-sided),
    1 - P(T_j <= t for all j) (greater), 1 - P(T_j >= t for all j) (less).

    Parameters
    ----------
    statistics : float or array_like
        Observed statistics T_i; any shape.
    sizes, df, alternative, seed, abseps, releps, maxpts
        As in :func:`dunnett`.

    Returns
    -------
    Result
        ``value`` the adjusted p-values (shape of ``statistics``),
        ``error`` their error estimates.

    Examples
    --------
    >>> import ormid
    >>> p = ormid.dunnett_pvalues([2.53, 0.4], [10] * 5, seed=1)
    >>> [round(v, 2) for v in p.value]
    [0.05, 0.98]
    """
    sizes = _sizes(sizes, 2)
    df = _df(df, sizes)
    alternative = _alternative(alternative)
    t = _statistics(statistics)
    k = sizes.size - 1
    if alternative == "two-sided":
        upper = np.abs(t)[..., None] * np.ones(k)
        lower = -upper
    elif alternative == "greater":
        upper, lower = t[..., None] * np.ones(k), None
    else:  # P(T_j >= t for all j) = P(-T_j <= -t for all j): the same law
        upper, lower = -t[..., None] * np.ones(k), None
    return _complement(upper, lower, df, many_to_one_correlation(sizes), seed, abseps, releps,
                       maxpts)


def tukey_pvalues(statistics, sizes, *, df=None, seed=None, abseps=_ABSEPS, releps=RELEPS,
                  maxpts=MAXPTS):
    """Single-step adjusted p-values of all pairwise comparisons.

    For each observed studentized range statistic q (of any pair,
    |mean_i - mean_j| / (s sqrt((1/n_i + 1/n_j) / 2))), the probability
    under the null hypothesis that some pair reaches it.

    Parameters
    ----------
    statistics : float or array_like
        Observed statistics q >= 0; any shape.
    sizes, df, seed, abseps, releps, maxpts
        As in :func:`tukey`.

    Returns
    -------
    Result

    Examples
    --------
    >>> import ormid
    >>> round(float(ormid.tukey_pvalues(3.88, [5, 5, 5], df=10, seed=1)), 2)
    0.05
    """
    sizes = _pair_sizes(sizes)
    df = _df(df, sizes)
    q = np.abs(_statistics(statistics))
    m = sizes.size * (sizes.size - 1) // 2
    upper = (q / math.sqrt(2))[..., None] * np.ones(m)
    return _complement(upper, -upper, df, pairs_correlation(sizes), seed, abseps, releps,
                       maxpts)


def _statistics(statistics):
    values = _arguments.real_array(statistics, "statistics")
    _arguments.finite(values, "statistics")
    return values


def _complement(upper, lower, df, corr, seed, abseps, releps, maxpts):
    result = _cdf.mvt_cdf(upper, lower=lower, corr=corr, df=df, seed=seed, abseps=abseps,
                          releps=releps, maxpts=maxpts)
    result.value = np.clip(1 - np.asarray(result.value), 0, 1)
    return result
