"""Rectangle probabilities against independent mathematics: closed-form
orthants, one-dimensional integrals over equicorrelated variables, the
standardisation of a mean and a covariance, and broadcasting."""
import math

import numpy as np
import pytest

import ormid
from conftest import equicorrelation, random_covariance
from numerics import ndtr, quad
from reference import (bivariate_orthant, equicorrelated_normal, equicorrelated_t,
                       trivariate_orthant)

CLASSIC = ("crude", "korobov", "subregion", "spherical")


@pytest.mark.parametrize("r", [-0.9, -0.5, 0.0, 0.3, 0.5, 0.99])
def test_bivariate_orthants_normal_and_t(r):
    # Orthants do not change when every coordinate is divided by the same
    # positive scale, so the t orthants are the normal ones.
    exact = bivariate_orthant(r)
    assert float(ormid.mvn_cdf([0, 0], corr=r, seed=1)) == pytest.approx(exact, abs=1e-14)
    for df in (1, 4, 30):
        assert float(ormid.mvt_cdf([0, 0], corr=r, df=df, seed=1)) == pytest.approx(
            exact, abs=1e-13)


@pytest.mark.parametrize("method,abseps", [("lattice", 1e-5), ("crude", 1e-4), ("korobov", 1e-5),
                                           ("subregion", 1e-5), ("spherical", 1e-3)])
def test_trivariate_orthant_every_method(method, abseps):
    corr = np.array([[1, 0.3, -0.2], [0.3, 1, 0.6], [-0.2, 0.6, 1]])
    exact = trivariate_orthant(0.3, -0.2, 0.6)
    result = ormid.mvt_cdf([0, 0, 0], corr=corr, df=7, method=method, abseps=abseps,
                           maxpts=2000000, seed=3)
    assert result.status == 0, result.message
    assert abs(result.value - exact) <= max(float(result.error), 1e-12)


@pytest.mark.parametrize("n", [5, 8])
def test_orthant_of_correlation_one_half_is_one_over_n_plus_one(n):
    # The default stopping rule confirms every estimate by a second pass,
    # which at this tolerance in 8 variables needs more than the default
    # budget.
    result = ormid.mvn_cdf(np.zeros(n), corr=0.5, abseps=1e-5, seed=11, maxpts=2000000)
    assert result.status == 0
    assert abs(float(result) - 1 / (n + 1)) <= float(result.error)


def test_independent_variables_give_the_product_of_univariate_probabilities():
    lower = np.array([-1.0, -np.inf, 0.2, -2.0, -0.5])
    upper = np.array([0.5, 1.0, np.inf, 2.0, 0.5])
    exact = np.prod(ndtr(upper) - ndtr(lower))
    result = ormid.mvn_cdf(upper, lower=lower, abseps=1e-12, seed=2)
    assert float(result) == pytest.approx(exact, rel=1e-12)


@pytest.mark.parametrize("n,rho", [(5, 0.3), (10, 0.6)])
def test_equicorrelated_normal_rectangles_match_the_one_dimensional_integral(n, rho):
    rng = np.random.default_rng(n)
    lower = rng.uniform(-2.5, -0.2, size=(6, n))
    upper = lower + rng.uniform(0.5, 3.5, size=(6, n))
    lower[0, :2] = -np.inf
    upper[1, 1:] = np.inf
    result = ormid.mvn_cdf(upper, lower=lower, corr=rho, abseps=1e-5, seed=5)
    exact = [equicorrelated_normal(lo, up, rho) for lo, up in zip(lower, upper)]
    assert (result.status == 0).all()
    assert np.all(np.abs(result.value - exact) <= result.error + 1e-12)


@pytest.mark.parametrize("method", ("lattice",) + CLASSIC)
def test_equicorrelated_t_rectangles_match_the_integral_over_the_scale(method):
    n, rho, df = 4, 0.4, 5
    lower = np.array([[-1.5, -1.0, -2.0, -0.5], [-np.inf] * 4])
    upper = np.array([[1.0, 2.0, 0.5, 1.5], [0.5, 1.0, 0.0, 2.0]])
    result = ormid.mvt_cdf(upper, lower=lower, corr=rho, df=df, method=method, abseps=2e-4,
                           maxpts=400000, seed=8)
    exact = [equicorrelated_t(lo, up, rho, df) for lo, up in zip(lower, upper)]
    assert np.all(np.abs(result.value - exact) <= result.error + 1e-12), result.message


def test_noncentral_t_matches_the_integral_over_the_scale():
    # T_i = (Z_i + d) / S: given S = s, Z_i <= b s - d, an equicorrelated
    # normal rectangle.
    from reference import scale_density

    n, rho, df, d, b = 3, 0.5, 6, 0.7, 1.2
    exact = quad(
        lambda s: 0 if s == 0 else scale_density(s, df) * equicorrelated_normal(
            np.full(n, -np.inf), np.full(n, b * s - d), rho), 0, np.inf)
    result = ormid.mvt_cdf(np.full(n, b), corr=rho, df=df, delta=np.full(n, d),
                           abseps=1e-5, seed=4)
    assert abs(float(result) - exact) <= float(result.error)


@pytest.mark.parametrize("df", [None, 6])
def test_mean_and_covariance_equal_the_correlation_form_computed_by_hand(df):
    n = 5
    cov = random_covariance(n, seed=21)
    mean = np.array([0.5, -1.0, 2.0, 0.0, 1.5])
    rng = np.random.default_rng(22)
    lower = mean + rng.uniform(-4, 0, size=(8, n))
    upper = lower + rng.uniform(0.5, 6, size=(8, n))
    upper[0, 3] = np.inf
    sd = np.sqrt(np.diag(cov))
    corr = cov / np.outer(sd, sd)
    options = dict(abseps=1e-4, seed=99)
    if df is None:
        given = ormid.mvn_cdf(upper, lower=lower, mean=mean, cov=cov, **options)
        by_hand = ormid.mvn_cdf((upper - mean) / sd, lower=(lower - mean) / sd, corr=corr, **options)
    else:
        given = ormid.mvt_cdf(upper, lower=lower, mean=mean, cov=cov, df=df, **options)
        by_hand = ormid.mvt_cdf((upper - mean) / sd, lower=(lower - mean) / sd, corr=corr, df=df,
                                **options)
    np.testing.assert_allclose(given.value, by_hand.value, rtol=1e-12, atol=1e-15)
    np.testing.assert_array_equal(given.status, by_hand.status)


def test_per_row_means_shift_each_rectangle():
    cov = random_covariance(3, seed=5)
    means = np.array([[0.0, 0.0, 0.0], [1.0, -1.0, 0.5]])
    upper = np.array([1.0, 0.5, 2.0])
    both = ormid.mvn_cdf(upper, mean=means, cov=cov, seed=3)
    shifted = ormid.mvn_cdf(upper - means, cov=cov, seed=3)
    np.testing.assert_allclose(both.value, shifted.value, rtol=1e-12)


def test_broadcast_rectangles_equal_single_calls_of_their_global_rows():
    upper = np.array([[[0.5, 1.0, 1.5]], [[1.0, 0.0, 2.0]]])      # (2, 1, 3)
    lower = np.array([[-1.0, -1.0, -1.0], [-np.inf, -0.5, 0.0], [-2, -2, -2]])  # (3, 3)
    mean = np.array([0.1, 0.0, -0.1])
    result = ormid.mvn_cdf(upper, lower=lower, mean=mean, corr=0.4, seed=17)
    assert result.value.shape == result.error.shape == result.status.shape == (2, 3)
    for row, (i, j) in enumerate(np.ndindex(2, 3)):
        single = ormid.mvn_cdf(upper[i, 0], lower=lower[j], mean=mean, corr=0.4, seed=17, first_row=row)
        assert single.value.shape == ()
        assert single.value == result.value[i, j]


def test_a_mean_of_one_element_is_every_variable_s_mean():
    upper = np.array([[0.5, 1.0, 1.5], [1.0, 0.0, 2.0]])
    one = ormid.mvn_cdf(upper, mean=[0.25], corr=0.3, seed=2)
    spelled = ormid.mvn_cdf(upper, mean=[0.25, 0.25, 0.25], corr=0.3, seed=2)
    assert one.value.tobytes() == spelled.value.tobytes()


def test_empty_rectangle_is_zero_and_trivial_rectangle_one():
    result = ormid.mvn_cdf([[1.0, 0.0], [np.inf, np.inf]], lower=[[2.0, -1.0], [-np.inf, -np.inf]],
                           corr=0.3, seed=1, allow_empty=True)
    assert result.value.tolist() == [0.0, 1.0]
    assert result.status.tolist() == [0, 0]


def test_result_object():
    one = ormid.mvn_cdf([0.0, 0.0, 0.0], corr=0.5, seed=5)
    assert isinstance(float(one), float)
    assert one.message == "the error estimate meets the tolerance"
    assert "seed=5" in repr(one)
    many = ormid.mvn_cdf(np.zeros((3, 3)), corr=0.5, seed=5, maxpts=1, abseps=0)
    assert many.message.shape == (3,)
    assert set(many.status.tolist()) == {1}
    assert "budget" in many.message[0]
    with pytest.raises(TypeError, match="single problem"):
        float(many)
    assert (many.evaluations > 0).all()
