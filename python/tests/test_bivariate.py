"""Bivariate probabilities, vectorised, against closed forms and one-
dimensional integrals."""
import math

import numpy as np
import pytest

import ormid
from numerics import ndtr, quad
from reference import bivariate_orthant, equicorrelated_t


def lower_left(a, b, r):
    """P(X1 <= a, X2 <= b) by one integral over X1."""
    if abs(r) == 1:
        return ndtr(min(a, r * b)) if r == 1 else max(0.0, ndtr(a) - ndtr(-b))
    c = math.sqrt(1 - r * r)
    return quad(lambda x: math.exp(-x * x / 2) / math.sqrt(2 * math.pi)
                * ndtr((b - r * x) / c), -np.inf, a)


def test_orthants_vectorised_over_the_correlation():
    r = np.linspace(-1, 1, 41)
    values = ormid.bvn_cdf([0, 0], corr=r)
    assert values.shape == (41,)
    np.testing.assert_allclose(values, [bivariate_orthant(x) for x in r], atol=1e-14)
    for df in (1, 3, 25):
        np.testing.assert_allclose(ormid.bvt_cdf([0, 0], corr=r, df=df), values, atol=1e-13)


def test_quadrants_against_the_integral():
    points = np.array([[0.5, -1.0], [1.5, 2.0], [-2.0, 0.3], [3.0, -0.1]])
    r = np.array([0.8, -0.6, 0.25, -0.95])
    exact = [lower_left(a, b, x) for (a, b), x in zip(points, r)]
    np.testing.assert_allclose(ormid.bvn_cdf(points, corr=r), exact, atol=1e-13)


def test_mean_and_standard_deviations_standardise_the_limits():
    mean, std = np.array([1.0, -2.0]), np.array([2.0, 0.5])
    upper, lower = np.array([2.0, -1.5]), np.array([-1.0, -3.0])
    given = ormid.bvn_cdf(upper, lower, corr=0.4, mean=mean, std=std)
    by_hand = ormid.bvn_cdf((upper - mean) / std, (lower - mean) / std, corr=0.4)
    assert given == pytest.approx(by_hand, abs=1e-15)


def test_t_rectangle_against_the_integral_over_the_scale():
    lower, upper = np.array([-1.0, -0.5]), np.array([1.5, 2.0])
    value = ormid.bvt_cdf(upper, lower, corr=0.3, df=4)
    assert value == pytest.approx(equicorrelated_t(lower, upper, 0.3, 4), abs=1e-9)


def test_broadcast_shapes():
    upper = np.zeros((3, 1, 2))
    values = ormid.bvn_cdf(upper, corr=np.array([0.0, 0.5]))
    assert values.shape == (3, 2)
    np.testing.assert_allclose(values, np.broadcast_to([0.25, 1 / 3], (3, 2)), atol=1e-15)
