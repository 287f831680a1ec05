"""Frozen distributions: the rectangle probability equal to the bit to the
functions, densities against their closed forms (mpmath), variates whose
moments and rectangle frequencies agree with the distribution."""
import math

import mpmath
import numpy as np
import pytest

import ormid

MEAN = np.array([0.2, -0.3, 1.0])
COV = np.array([[2.0, 0.6, -0.3], [0.6, 1.0, 0.2], [-0.3, 0.2, 0.5]])


def bits(x):
    return np.asarray(x, dtype=np.float64).tobytes()


@pytest.mark.parametrize("df", [None, 4, np.inf])
def test_cdf_is_the_function_to_the_bit(df):
    rng = np.random.default_rng(5)
    lower = rng.uniform(-2, 0, size=(4, 3))
    upper = lower + rng.uniform(0.5, 3, size=(4, 3))
    if df is None:
        frozen = ormid.multivariate_normal(MEAN, COV)
        function = lambda **kw: ormid.mvn_cdf(upper, lower=lower, mean=MEAN, cov=COV, **kw)
    else:
        frozen = ormid.multivariate_t(MEAN, COV, df=df)
        function = lambda **kw: ormid.mvt_cdf(upper, lower=lower, mean=MEAN, cov=COV, df=df,
                                              **kw)
    for options in (dict(seed=7), dict(seed=7, method="lattice", abseps=1e-5, first_row=3)):
        got, want = frozen.cdf(upper, lower=lower, **options), function(**options)
        assert bits(got.value) == bits(want.value) and bits(got.error) == bits(want.error)
    got = frozen.quantile(0.9, tail="both", seed=2)
    want = (ormid.mvn_quantile(0.9, cov=COV, mean=MEAN, tail="both", seed=2) if df is None
            else ormid.mvt_quantile(0.9, df=df, cov=COV, mean=MEAN, tail="both", seed=2))
    assert bits(got.quantile) == bits(want.quantile)


def exact_logpdf(x, mean, cov, df=None):
    """The log-density at one point in 40 digits."""
    mpmath.mp.dps = 40
    n = len(x)
    sigma = mpmath.matrix(cov.tolist())
    d = mpmath.matrix([mpmath.mpf(float(a)) - mpmath.mpf(float(m)) for a, m in zip(x, mean)])
    q = (d.T * mpmath.inverse(sigma) * d)[0]
    log_det = mpmath.log(mpmath.det(sigma))
    if df is None:
        return float(-(n * mpmath.log(2 * mpmath.pi) + log_det + q) / 2)
    v = mpmath.mpf(df)
    return float(mpmath.loggamma((v + n) / 2) - mpmath.loggamma(v / 2)
                 - n / 2 * mpmath.log(v * mpmath.pi) - log_det / 2
                 - (v + n) / 2 * mpmath.log(1 + q / v))


@pytest.mark.parametrize("df", [None, 1, 3, 30])
def test_densities_match_the_closed_form(df):
    frozen = (ormid.multivariate_normal(MEAN, COV) if df is None
              else ormid.multivariate_t(MEAN, COV, df=df))
    points = np.array([[0.0, 0.0, 0.0], [2.0, -1.0, 1.5], [0.2, -0.3, 1.0]])
    got = frozen.logpdf(points)
    assert got.shape == (3,)
    for point, value in zip(points, got):
        assert value == pytest.approx(exact_logpdf(point, MEAN, COV, df), rel=1e-13, abs=1e-13)
    assert frozen.pdf(points[1]) == pytest.approx(math.exp(got[1]), rel=1e-14)


def test_variates_follow_the_distribution():
    normal = ormid.multivariate_normal(MEAN, COV)
    draws = normal.rvs(200000, seed=1)
    assert draws.shape == (200000, 3)
    np.testing.assert_allclose(draws.mean(axis=0), MEAN, atol=0.01)
    np.testing.assert_allclose(np.cov(draws.T), COV, atol=0.02)
    assert bits(normal.rvs(5, seed=9)) == bits(normal.rvs(5, seed=9))
    assert normal.rvs(seed=1).shape == (3,) and normal.rvs((2, 4), seed=1).shape == (2, 4, 3)
    # The frequency of a rectangle agrees with its probability, for the t too.
    t = ormid.multivariate_t(MEAN, COV, df=3)
    lower, upper = MEAN - 1, MEAN + 0.5
    sample = t.rvs(400000, seed=2)
    inside = np.all((sample >= lower) & (sample <= upper), axis=1).mean()
    p = float(t.cdf(upper, lower=lower, seed=1))
    assert abs(inside - p) < 4 * math.sqrt(p * (1 - p) / 400000)
    # A singular matrix has variates and probabilities but no density.
    singular = ormid.multivariate_normal([0, 0], [[1, 1], [1, 1]])
    x = singular.rvs(10, seed=3)
    np.testing.assert_allclose(x[:, 0], x[:, 1], atol=1e-12)
    assert float(singular.cdf([0, 0], seed=1)) == pytest.approx(0.5, abs=1e-12)
    with pytest.raises(ValueError, match="no density"):
        singular.pdf([0, 0])


@pytest.mark.parametrize("make, error, pattern", [
    (lambda: ormid.multivariate_normal([0, 0], [[1, 2], [2, 1]]), ValueError, "semidefinite"),
    (lambda: ormid.multivariate_normal([0, 0], [[1, 0.5], [0.4, 1]]), ValueError, "symmetric"),
    (lambda: ormid.multivariate_normal([0, 0, 0], np.eye(2)), ValueError, "3 x 3 matrix"),
    (lambda: ormid.multivariate_t([0, 0], np.eye(2)), TypeError, "needs df"),
    (lambda: ormid.multivariate_t([0, 0], np.eye(2), df=0), ValueError, "df must be"),
    (lambda: ormid.multivariate_normal([0, 0], np.eye(2)).cdf([0, 0], [1, 1]), TypeError,
     "only the upper limit is positional"),
    (lambda: ormid.multivariate_normal([0, 0], np.eye(2)).cdf([0, 0, 0]), ValueError,
     "2 variables"),
])
def test_bad_parameters_are_refused_when_the_distribution_is_made(make, error, pattern):
    with pytest.raises(error, match=pattern):
        make()


def test_defaults_and_shorthands_of_the_matrix():
    assert ormid.multivariate_normal().dim == 1
    diagonal = ormid.multivariate_normal([0, 0], [1.0, 4.0])
    np.testing.assert_array_equal(diagonal.cov, np.diag([1.0, 4.0]))
    assert float(diagonal.cdf([0, 2], seed=1)) == pytest.approx(0.5 * 0.8413447460685429,
                                                                rel=1e-12)
    scaled = ormid.multivariate_normal([1, 1, 1], 2.0)
    np.testing.assert_array_equal(scaled.cov, 2 * np.eye(3))
