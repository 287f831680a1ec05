"""Fractional degrees of freedom (Welch-Satterthwaite) with the lattice
method and the quantiles, against independent values: Student's t
distribution function from the incomplete beta function and equicorrelated
rectangles from two-dimensional integrals (fractional_reference.py, written
by tools/reference/fractional_t.py)."""
import numpy as np
import pytest

import ormid
import fractional_reference as reference

# The error estimates are several standard errors, not bounds.
SLACK = 3


@pytest.mark.parametrize("df, x, p", reference.UNIVARIATE)
def test_one_variable_is_students_distribution_function(df, x, p):
    got = ormid.mvt_cdf([x], df=df, seed=2, abseps=1e-6)
    assert abs(float(got) - p) <= SLACK * float(got.error) + 1e-12, got
    # and through a mean and scale: X = 1 + 2 T
    scaled = ormid.mvt_cdf([1 + 2 * x], mean=[1.0], cov=[[4.0]], df=df, seed=2, abseps=1e-6)
    assert abs(float(scaled) - p) <= SLACK * float(scaled.error) + 1e-12


@pytest.mark.parametrize("k, df, c, two_sided, p", reference.BOXES)
def test_equicorrelated_rectangles_match_the_integrals(k, df, c, two_sided, p):
    upper = np.full(k, c)
    # The honest rule spends more than 10^6 evaluations on five variables
    # at this tolerance.
    got = ormid.mvt_cdf(upper, lower=-upper if two_sided else None, corr=0.5, df=df, seed=5,
                        abseps=1e-6, maxpts=8000000)
    assert abs(float(got) - p) <= SLACK * float(got.error) + 1e-9, got
    assert got.error <= 1e-5


@pytest.mark.parametrize("p, k, df, q", reference.QUANTILES)
def test_quantiles_with_fractional_df_match_the_integrals(p, k, df, q):
    got = ormid.mvt_quantile(p, df=df, corr=0.5, dim=k, tail="both", seed=3, abseps=1e-6)
    assert abs(float(got) - q) <= SLACK * float(got.error) + 1e-6, got
    frozen = ormid.multivariate_t(np.zeros(k), np.full((k, k), 0.5) + 0.5 * np.eye(k), df=df)
    assert float(frozen.quantile(p, tail="both", seed=3, abseps=1e-6)) == float(got)


def test_fractional_df_lie_between_their_whole_neighbours_and_welch_df_reach_dunnett():
    upper = np.full(3, 1.5)
    values = [float(ormid.mvt_cdf(upper, lower=-upper, corr=0.3, df=df, seed=1, abseps=1e-7))
              for df in (6, 6.5, 7)]
    assert values[0] < values[1] < values[2]
    # A Welch-Satterthwaite df in the comparisons: between the whole ones.
    c = [float(ormid.dunnett(0.05, [8, 6, 7], df=df, seed=1)) for df in (11, 11.4, 12)]
    assert c[0] > c[1] > c[2]
    # Classic methods keep whole df.
    with pytest.raises(ValueError, match="fractional df need method='lattice'"):
        ormid.mvt_cdf(upper, df=6.5, method="subregion")


def test_bivariate_and_univariate_functions_take_fractional_df():
    # The orthant of a bivariate t is that of the normal at every df.
    for df, r in ((2.7, 0.3), (11.5, -0.6)):
        assert float(ormid.bvt_cdf([0, 0], corr=r, df=df)) == pytest.approx(
            0.25 + np.arcsin(r) / (2 * np.pi), abs=1e-13)
    # One margin: Student's distribution function.
    for df, x, p in reference.UNIVARIATE:
        assert float(ormid.bvt_cdf([x, np.inf], corr=0.4, df=df)) == pytest.approx(p, rel=1e-12)
        # the rectangle functions answer one variable from it too
        one = ormid.mvt_cdf([x], df=df, seed=1)
        assert float(one) == pytest.approx(p, rel=1e-12) and one.status == 0
