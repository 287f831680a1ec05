"""Equicoordinate quantiles against critical values computed independently
(one- and two-dimensional integrals over equicorrelated variables)."""
import numpy as np
import pytest

import ormid
from conftest import equicorrelation
from reference import equicoordinate_quantile

# (p, n, rho, tail, df): many-to-one comparisons with equal groups have
# correlations 1/2; the one-sided and the two-sided procedures.
CASES = [(0.95, 4, 0.5, "both", None), (0.95, 4, 0.5, "lower", None),
         (0.99, 6, 0.5, "both", None), (0.90, 3, 0.2, "lower", None),
         (0.95, 4, 0.5, "both", 20), (0.95, 3, 0.5, "lower", 10)]


@pytest.mark.parametrize("p,n,rho,tail,df", CASES)
def test_quantiles_match_independent_critical_values(p, n, rho, tail, df):
    expected = equicoordinate_quantile(p, n, rho, tail, df)
    result = ormid.mvn_quantile(p, corr=equicorrelation(n, rho), tail=tail, df=df,
                                abseps=1e-5, seed=3)
    assert result.status == 0, result.message
    assert abs(float(result) - expected) <= result.error + 1e-6
    assert result.error < 1e-3


def test_upper_tail_mirrors_the_lower_tail_of_a_centred_distribution():
    corr = equicorrelation(3, 0.5)
    lower = ormid.mvn_quantile(0.9, corr=corr, tail="lower", seed=1, abseps=1e-5)
    upper = ormid.mvn_quantile(0.9, corr=corr, tail="upper", seed=1, abseps=1e-5)
    assert float(upper) == pytest.approx(-float(lower), abs=1e-3)


def test_probability_at_the_quantile_is_p_and_quantiles_increase_with_p():
    corr = equicorrelation(4, 0.5)
    p = np.array([0.5, 0.8, 0.95, 0.99])
    result = ormid.mvn_quantile(p, corr=corr, tail="both", seed=2, abseps=1e-5)
    assert result.quantile.shape == (4,)
    assert np.all(np.diff(result.quantile) > 0)
    np.testing.assert_allclose(result.probability, p, atol=1e-4)
    check = ormid.mvn_cdf(np.outer(result.quantile, np.ones(4)),
                          lower=-np.outer(result.quantile, np.ones(4)), corr=corr, abseps=1e-6,
                          seed=9)
    np.testing.assert_allclose(check.value, p, atol=2e-4)


def test_mean_and_covariance_act_on_the_scale_of_x():
    # One variable: q = mean + sd * z_p, z_0.975 = 1.959963984540054.
    result = ormid.mvn_quantile(0.975, cov=[[4.0]], mean=[1.0], seed=1, abseps=1e-8)
    assert float(result) == pytest.approx(1 + 2 * 1.959963984540054, abs=1e-5)


def test_common_random_numbers_make_the_quantile_reproducible():
    corr = equicorrelation(5, 0.3)
    first = ormid.mvn_quantile(0.95, corr=corr, seed=42)
    again = ormid.mvn_quantile(0.95, corr=corr, seed=42)
    assert float(first).hex() == float(again).hex() and first.seed == 42
