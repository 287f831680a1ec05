"""Dunnett and Tukey critical values and adjusted p-values: equal to the
published tables to their printed digits, and to independent one- and
two-dimensional integrals (comparison_reference.py, written by
tools/reference/multiple_comparisons.py) within the error estimates."""
import math

import numpy as np
import pytest

import ormid
import comparison_reference as reference

INF = math.inf

# Many-to-one, alpha 0.05, equal groups, p = 1..9 treatments against a
# control: two-sided (Dunnett 1964) and one-sided (Dunnett 1955) tables.
DUNNETT_TWO_SIDED = {
    INF: [1.96, 2.21, 2.35, 2.44, 2.51, 2.57, 2.61, 2.65, 2.69],
    10: [2.23, 2.57, 2.76, 2.89, 2.99, 3.07, 3.14, 3.19, 3.24],
    20: [2.09, 2.38, 2.54, 2.65, 2.73, 2.80, 2.86, 2.90, 2.95],
}
DUNNETT_ONE_SIDED = {
    INF: [1.64, 1.92, 2.06, 2.16, 2.23, 2.29, 2.34, 2.38, 2.42],
    10: [1.81, 2.15, 2.34, 2.47, 2.56, 2.64, 2.70, 2.76, 2.81],
    20: [1.72, 2.03, 2.19, 2.30, 2.39, 2.46, 2.51, 2.56, 2.60],
}
# Upper points of the studentized range of k = 2..6 means.
TUKEY_05 = {
    10: [3.151, 3.877, 4.327, 4.654, 4.912],
    20: [2.950, 3.578, 3.958, 4.232, 4.445],
    INF: [2.772, 3.314, 3.633, 3.858, 4.030],
}
TUKEY_01_INF = [3.643, 4.120, 4.403, 4.603, 4.757]

TABLE = dict(abseps=1e-5, seed=11)     # three printed decimals
COARSE = dict(abseps=1e-4, seed=11)    # two printed decimals
PRECISE = dict(abseps=1e-6, seed=11)   # against the integrals
# The error estimates are several standard errors of a randomized rule, not
# bounds; against the integrals a value must lie within SLACK of them.
SLACK = 3


def printed(value, error, table_value, decimals):
    """The computed value rounds to the printed one (allowing its error)."""
    half = 0.5 * 10.0 ** -decimals
    return abs(value - table_value) <= half + error


@pytest.mark.parametrize("alternative, table", [("two-sided", DUNNETT_TWO_SIDED),
                                                ("greater", DUNNETT_ONE_SIDED)])
def test_dunnett_matches_the_published_tables(alternative, table):
    for df, row in table.items():
        for p, value in enumerate(row, start=1):
            got = ormid.dunnett(0.05, [6] * (p + 1), df=df, alternative=alternative, **COARSE)
            assert printed(float(got), float(got.error), value, 2), (alternative, df, p, got)


@pytest.mark.parametrize("alpha, df, row", [(0.05, df, row) for df, row in TUKEY_05.items()]
                         + [(0.01, INF, TUKEY_01_INF)])
def test_tukey_matches_the_published_tables(alpha, df, row):
    for k, value in enumerate(row, start=2):
        got = ormid.tukey(alpha, [5] * k, df=df, **TABLE)
        assert printed(float(got), float(got.error), value, 3), (alpha, df, k, got)


def df_of(df):
    return INF if df is None else df


@pytest.mark.parametrize("alpha, sizes, df, two_sided, value", reference.DUNNETT)
def test_dunnett_agrees_with_the_integral(alpha, sizes, df, two_sided, value):
    alternative = "two-sided" if two_sided else "greater"
    got = ormid.dunnett(alpha, sizes, df=df_of(df), alternative=alternative, **PRECISE)
    assert abs(float(got) - value) <= SLACK * float(got.error) + 1e-6, got
    less = ormid.dunnett(alpha, sizes, df=df_of(df), alternative="less", **PRECISE)
    if not two_sided:
        assert float(less) == -float(got)


@pytest.mark.parametrize("alpha, k, df, value", reference.TUKEY)
def test_tukey_agrees_with_the_integral(alpha, k, df, value):
    got = ormid.tukey(alpha, [7] * k, df=df_of(df), **TABLE)
    assert abs(float(got) - value) <= SLACK * float(got.error) + 1e-6, got


def test_adjusted_p_values_agree_with_the_integrals_and_meet_alpha_at_the_critical_value():
    for t, sizes, df, two_sided, p in reference.DUNNETT_P:
        got = ormid.dunnett_pvalues(t, sizes, df=df_of(df),
                                    alternative="two-sided" if two_sided else "greater",
                                    **PRECISE)
        assert abs(float(got) - p) <= SLACK * float(got.error) + 1e-7, (t, got)
    for q, k, df, p in reference.TUKEY_P:
        got = ormid.tukey_pvalues(q, [4] * k, df=df_of(df), **PRECISE)
        assert abs(float(got) - p) <= SLACK * float(got.error) + 1e-7, (q, got)
    sizes = [8, 5, 5, 6]
    for alternative in ("two-sided", "greater", "less"):
        c = float(ormid.dunnett(0.05, sizes, alternative=alternative, **TABLE))
        p = ormid.dunnett_pvalues([c, 0.0], sizes, alternative=alternative, **TABLE)
        assert p.value[0] == pytest.approx(0.05, abs=2e-4)
        assert p.value[1] > 0.5
    q = float(ormid.tukey(0.05, sizes, **TABLE))
    assert float(ormid.tukey_pvalues(q, sizes, **TABLE)) == pytest.approx(0.05, abs=2e-4)


def test_unequal_groups_and_default_df():
    # The pooled df is sum(sizes) - groups; with positive correlations the
    # value lies below the independent (Sidak) bound, itself below Bonferroni.
    sizes = [20, 10, 10, 5]
    got = float(ormid.dunnett(0.05, sizes, **TABLE))
    explicit = float(ormid.dunnett(0.05, sizes, df=41, **TABLE))
    assert got == explicit
    sidak = float(ormid.mvt_quantile(0.95 ** (1 / 3), df=41, dim=1, corr=0.0, tail="both",
                                     seed=1, abseps=1e-6))
    bonferroni = float(ormid.mvt_quantile(1 - 0.05 / 3, df=41, dim=1, corr=0.0, tail="both",
                                          seed=1, abseps=1e-6))
    assert got < sidak < bonferroni
    corr = ormid._comparisons.pairs_correlation([3, 4, 5])
    assert np.linalg.matrix_rank(corr) == 2


@pytest.mark.parametrize("call, error, pattern", [
    (lambda: ormid.dunnett(0.05, [5]), ValueError, "at least 2 group sizes"),
    (lambda: ormid.dunnett(0.05, [5, 2.5]), ValueError, "whole numbers"),
    (lambda: ormid.dunnett(1.5, [5, 5]), ValueError, "alpha"),
    (lambda: ormid.dunnett(0.05, [1, 1]), ValueError, "give df"),
    (lambda: ormid.dunnett(0.05, [5, 5], alternative="two.sided"), ValueError, "alternative"),
    (lambda: ormid.tukey(0.05, [3] * 15), ValueError, "105 pairs"),
    (lambda: ormid.tukey_pvalues(np.nan, [3, 3]), ValueError, "statistics"),
])
def test_bad_arguments_are_refused(call, error, pattern):
    with pytest.raises(error, match=pattern):
        call()
