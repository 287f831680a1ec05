"""The two error rules: the honest default (status 0 only when the error,
which covers the actual error, meets the tolerance; tails with relative
accuracy) and the libraries' own estimates. References by mpmath."""
import math

import mpmath as mp
import numpy as np
import pytest

import ormid

INF = math.inf
mp.mp.dps = 30


def t_upper(x, nu):
    x, nu = mp.mpf(x), mp.mpf(nu)
    return float(mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2)


CASES = [
    # (call, true value): one- and two-variable tails the libraries round to 0
    (lambda **k: ormid.mvn_cdf([INF], [10], abseps=0, releps=1e-3, **k),
     float(mp.erfc(10 / mp.sqrt(2)) / 2)),
    (lambda **k: ormid.mvt_cdf([INF], [300], df=10, **k), t_upper(300, 10)),
    (lambda **k: ormid.mvt_cdf([-100], df=10, method="subregion", **k), t_upper(100, 10)),
    (lambda **k: ormid.mvn_cdf([-INF, -INF], [-INF, -INF], **k), 0.0),
    (lambda **k: ormid.mvn_cdf([INF, INF], [15, 15], corr=0.0, abseps=0, releps=1e-6, **k),
     float((mp.erfc(15 / mp.sqrt(2)) / 2) ** 2)),
]


@pytest.mark.parametrize("call,true", CASES)
def test_honest_closed_forms_cover_their_error_and_keep_the_tail(call, true):
    r = call(seed=1)
    assert abs(float(r.value) - true) <= float(r.error)
    assert abs(float(r.value) - true) <= 1e-12 * true
    assert int(r.status) == 0


def test_a_tolerance_below_the_closed_form_accuracy_is_status_one():
    r = ormid.mvt_cdf([INF, INF], [0, 0], corr=0.5, df=4, abseps=0, releps=1e-15, seed=1)
    assert abs(float(r.value) - 1 / 3) < 1e-15 and int(r.status) == 1
    library = ormid.mvt_cdf([INF, INF], [0, 0], corr=0.5, df=4, abseps=0, releps=1e-15,
                            seed=1, error_rule="library")
    assert int(library.status) == 0  # the libraries' own claim


def test_library_rule_keeps_the_libraries_answer():
    r = ormid.mvn_cdf([INF], [10], abseps=0, releps=1e-3, seed=1, error_rule="library")
    assert float(r.value) == 0.0 and int(r.status) == 0


def test_status_zero_always_meets_the_tolerance():
    rng = np.random.default_rng(3)
    lower = rng.uniform(-1, 6, size=(40, 4))
    for method in ("lattice", "crude", "korobov", "subregion", "spherical"):
        r = ormid.mvt_cdf(np.full_like(lower, INF), lower, corr=0.4, df=5, method=method,
                          abseps=0, releps=0.05, maxpts=20000, seed=2)
        met = r.status == 0
        assert np.all(r.error[met] <= 0.05 * np.abs(r.value[met]))
        assert not np.any((r.value == 0) & (r.error == 0))


def test_quantile_tolerance_follows_a_small_probability():
    corr = np.full((3, 3), 0.5) + 0.5 * np.eye(3)
    honest = ormid.mvn_quantile(1e-6, corr=corr, seed=1)
    library = ormid.mvn_quantile(1e-6, corr=corr, seed=1, error_rule="library")
    assert float(honest.error) < 0.01 < float(library.error)
    assert abs(float(honest.quantile) + 3.4918) < 0.01
