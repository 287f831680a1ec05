"""Gradients of log P from mvn_logcdf and mvt_logcdf(..., gradient=True):
against central differences of a one-dimensional mpmath integral (normal)
and of the bivariate t closed form, broadcasting, the rules every gradient
obeys, and the probit example's fit."""
import os
import runpy
import types

import mpmath
import numpy as np
import pytest

import ormid

EXAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "examples", "bivariate_probit.py")


def bivariate_normal(lower, upper, mean, cov):
    """P(lower <= X <= upper) by integrating X_1 against the conditional
    law of X_2, in mpmath."""
    mpmath.mp.dps = 30
    s1, s2 = mpmath.sqrt(cov[0][0]), mpmath.sqrt(cov[1][1])
    r = cov[0][1] / (s1 * s2)
    a = [(lower[0] - mean[0]) / s1, (lower[1] - mean[1]) / s2]
    b = [(upper[0] - mean[0]) / s1, (upper[1] - mean[1]) / s2]
    q = mpmath.sqrt(1 - r * r)
    return mpmath.quad(lambda x: mpmath.npdf(x) * (mpmath.ncdf((b[1] - r * x) / q) -
                                                  mpmath.ncdf((a[1] - r * x) / q)),
                       [a[0], b[0]])


def central(f, x, h=1e-7):
    return float((mpmath.log(f(x + h)) - mpmath.log(f(x - h))) / (2 * h))


def test_normal_pair_matches_differences_of_an_integral():
    lower, upper, mean = [-0.5, -1.0], [1.2, 0.7], [0.1, -0.2]
    cov = [[1.5, 0.6], [0.6, 0.8]]
    g = ormid.mvn_logcdf(upper, lower=lower, mean=mean, cov=cov, gradient=True, seed=3)

    def moved(vector, i, x):
        v = list(vector)
        v[i] = x
        return v

    for i in range(2):
        du = central(lambda x: bivariate_normal(lower, moved(upper, i, x), mean, cov), upper[i])
        dl = central(lambda x: bivariate_normal(moved(lower, i, x), upper, mean, cov), lower[i])
        dm = central(lambda x: bivariate_normal(lower, upper, moved(mean, i, x), cov), mean[i])
        assert g.d_upper[i] == pytest.approx(du, rel=1e-6)
        assert g.d_lower[i] == pytest.approx(dl, rel=1e-6)
        assert g.d_mean[i] == pytest.approx(dm, rel=1e-6)
    for i, j in [(0, 0), (1, 1), (0, 1)]:
        def with_entry(x):
            c = [list(row) for row in cov]
            c[i][j] = c[j][i] = x
            return bivariate_normal(lower, upper, mean, c)
        assert g.d_cov[i, j] == pytest.approx(central(with_entry, cov[i][j]), rel=1e-6)
    assert float(g) == pytest.approx(float(mpmath.log(bivariate_normal(lower, upper, mean,
                                                                       cov))), abs=1e-12)


@pytest.mark.parametrize("df", [1, 3, 12])
def test_t_pair_matches_differences_of_the_bivariate_closed_form(df):
    lower, upper, rho = np.array([-0.8, -np.inf]), np.array([1.1, 0.4]), -0.35
    g = ormid.mvt_logcdf(upper, lower=lower, corr=rho, df=df, gradient=True, seed=3)

    def log_p(lo, up, r):
        return np.log(ormid.bvt_cdf(up, lower=lo, corr=r, df=df)[()])

    h = 1e-5
    for i in range(2):
        e = np.eye(2)[i] * h
        assert g.d_upper[i] == pytest.approx(
            (log_p(lower, upper + e, rho) - log_p(lower, upper - e, rho)) / (2 * h), rel=1e-6)
    assert g.d_lower[0] == pytest.approx(
        (log_p(lower + [h, 0], upper, rho) - log_p(lower - [h, 0], upper, rho)) / (2 * h),
        rel=1e-6)
    assert g.d_lower[1] == 0
    assert g.d_cov[0, 1] == pytest.approx(
        (log_p(lower, upper, rho + h) - log_p(lower, upper, rho - h)) / (2 * h), rel=1e-6)


def test_gradients_broadcast_like_the_limits_and_obey_the_sum_rule():
    upper = np.array([[[0.5, 1.0, 0.2]], [[1.5, 0.3, -0.2]]]) + np.zeros((2, 4, 3))
    cov = np.array([[1.0, 0.3, 0.2], [0.3, 2.0, -0.4], [0.2, -0.4, 1.5]])
    g = ormid.mvt_logcdf(upper, lower=[-1.0, -1.0, -1.0], mean=[0.1, 0.0, -0.1], cov=cov, df=6,
                         gradient=True, seed=5, threads=3)
    assert g.value.shape == (2, 4)
    for name in ("d_lower", "d_upper", "d_mean", "e_lower", "e_upper", "e_mean"):
        assert getattr(g, name).shape == (2, 4, 3)
    assert g.d_cov.shape == g.e_cov.shape == (2, 4, 3, 3)
    np.testing.assert_allclose(g.d_lower + g.d_upper + g.d_mean, 0, atol=1e-12)
    np.testing.assert_array_equal(g.d_cov, np.swapaxes(g.d_cov, -1, -2))
    # Every row draws its own stream: the same numbers on one thread.
    again = ormid.mvt_logcdf(upper, lower=[-1.0, -1.0, -1.0], mean=[0.1, 0.0, -0.1], cov=cov, df=6,
                             gradient=True, seed=5, threads=1)
    np.testing.assert_array_equal(g.d_cov, again.d_cov)
    np.testing.assert_array_equal(g.value, again.value)


def test_gradient_refuses_noncentral_t():
    with pytest.raises(ValueError, match="delta"):
        ormid.mvt_logcdf([0.0, 0.0], df=3, delta=[0.5, 0.0], gradient=True)


_TWO_MATRICES = [[[1, 0.5], [0.5, 1]], [[1, -0.9], [-0.9, 1]]]


@pytest.mark.parametrize("function, stack", [
    (ormid.mvn_logcdf, dict(cov=_TWO_MATRICES)),
    (ormid.mvt_logcdf, dict(cov=_TWO_MATRICES, df=5)),
    (ormid.mvt_logcdf, dict(corr=0.3, df=[1, 100])),
])
def test_gradient_refuses_a_matrix_or_df_per_rectangle(function, stack):
    # The gradient batch takes one matrix and df; per-rectangle ones would
    # otherwise be answered for another distribution.
    with pytest.raises(ValueError, match="per rectangle"):
        function(np.zeros((2, 2)), gradient=True, seed=1, **stack)


def test_probit_example_reaches_the_maximum_of_the_likelihood():
    # The example's functions, without running its main part.
    example = types.SimpleNamespace(**runpy.run_path(str(EXAMPLE)))
    estimate, se, value, grad = example.fit(1500, 7)
    assert np.abs(grad).max() < 1e-5
    # Within its standard errors of the truth, and no better point nearby.
    assert np.all(np.abs(estimate - example.TRUE) < 4 * se)
    x, y = example.simulate(1500, 7)
    theta = estimate.copy()
    theta[4] = np.arctanh(estimate[4])
    for k in range(5):
        for sign in (-1, 1):
            moved = theta.copy()
            moved[k] += sign * 0.1 * se[k]
            assert example.log_likelihood(moved, x, y)[0] < value
