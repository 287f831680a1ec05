"""Log-probabilities and truncated draws from Python: closed forms of
independent variables far beyond where the probability underflows, the log
of the probability for moderate rectangles, the method reported, and the
truncated draws' bounds, shape, moments and reproducibility."""
import math

import numpy as np
import pytest

import ormid


def log_upper_tail(x):
    return math.log(0.5 * math.erfc(x / math.sqrt(2)))


@pytest.mark.parametrize("a", [5.0, 20.0, 35.0])
def test_independent_tails_far_below_the_smallest_double(a):
    # P(X_i > a, i < 10) = Q(a)^10: 1e-65 at a = 5, 1e-2685 at a = 35.
    r = ormid.mvn_logcdf(np.full(10, np.inf), lower=np.full(10, a), method="tilted",
                         abseps=1e-3, seed=2)
    exact = 10 * log_upper_tail(a)
    assert int(r.status) == 0
    assert abs(float(r) - exact) <= float(r.error) + 1e-12 * abs(exact)
    assert float(r.error) <= 1e-3


@pytest.mark.parametrize("method", ["lattice", "tilted", "auto"])
def test_log_of_moderate_probabilities(method):
    upper = [[1.0, 0.5, 2.0], [0.0, 0.0, 0.0]]
    p = ormid.mvn_cdf(upper, corr=0.3, abseps=1e-6, seed=1)
    r = ormid.mvn_logcdf(upper, corr=0.3, method=method, abseps=1e-3, seed=1)
    assert r.value.shape == (2,)
    np.testing.assert_allclose(r.value, np.log(p.value), atol=1e-3 + 1e-5)
    assert set(r.method.tolist()) <= {0, 5}


def test_t_log_probability_reports_the_method():
    r = ormid.mvt_logcdf(np.full(4, np.inf), lower=np.full(4, 30.0), corr=0.5, df=4,
                         method="auto", seed=3)
    assert int(r.method) == 5 and int(r.status) == 0
    # Between the product of the marginal tails (the variables are
    # positively dependent) and one marginal tail, for t with 4 df in
    # closed form: Q(x) = 1/2 - x (x^2 + 6) / (2 (x^2 + 4)^(3/2)).
    x = 30.0
    tail = 0.5 - x * (x * x + 6) / (2 * (x * x + 4) ** 1.5)
    assert 4 * math.log(tail) < float(r) < math.log(tail)


def test_truncated_draws():
    cov = [[1.0, 0.6], [0.6, 2.0]]
    x = ormid.truncated_rvs(4000, lower=[1.0, -np.inf], upper=[np.inf, 0.0], mean=[0.0, 1.0],
                            cov=cov, seed=5)
    assert x.shape == (4000, 2)
    assert (x[:, 0] >= 1.0).all() and (x[:, 1] <= 0.0).all()
    again = ormid.truncated_rvs(100, lower=[1.0, -np.inf], upper=[np.inf, 0.0],
                                mean=[0.0, 1.0], cov=cov, seed=5)
    np.testing.assert_array_equal(again, x[:100])
    # One variable: the truncated normal's mean phi(2)/Q(2).
    y = ormid.truncated_rvs(20000, lower=[2.0], seed=6)[:, 0]
    want = math.exp(-2) / math.sqrt(2 * math.pi) / (0.5 * math.erfc(2 / math.sqrt(2)))
    assert abs(y.mean() - want) < 4 * y.std() / math.sqrt(y.size)


def test_truncated_errors():
    with pytest.raises(ValueError):
        ormid.truncated_rvs(10, lower=[1.0, 2.0], upper=[0.0, 3.0], seed=1)
    with pytest.raises(ValueError):
        ormid.truncated_rvs(-1, lower=[1.0], seed=1)
    with pytest.raises(ValueError):
        ormid.truncated_rvs(10, lower=[np.nan], seed=1)


def test_real_degrees_of_freedom_lie_between_their_neighbours():
    # Orthants in the far tail get smaller as df grows (lighter tails).
    values = [float(ormid.mvt_logcdf(np.full(3, np.inf), lower=np.full(3, 8.0), corr=0.5, df=df,
                                     method="tilted", seed=4)) for df in (4, 4.5, 5)]
    assert values[0] > values[1] > values[2]
    with pytest.raises(ValueError):
        ormid.mvt_logcdf([0.0, 0.0], corr=0.5, df=4.5, method="crude")  # whole df only
