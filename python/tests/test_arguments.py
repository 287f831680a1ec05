"""Every refusal: the exception, and a message that names the argument.
Nothing is computed for a call that raises (the batch is never reached:
see test_nothing_is_computed_for_a_refused_call)."""
import numpy as np
import pytest

import ormid
from ormid import _native

NAN = float("nan")
PSD_FAIL = [[1.0, 0.9, -0.9], [0.9, 1.0, 0.9], [-0.9, 0.9, 1.0]]

CASES = [
    # (call, exception, message pattern)
    (lambda: ormid.mvn_cdf(None), TypeError, "upper is required"),
    (lambda: ormid.mvn_cdf([0, 0], error_rule="lenient"), ValueError,
     "error_rule must be one of honest, library"),
    (lambda: ormid.mvt_cdf([0, 0], df=3, error_rule=1), TypeError, "error_rule must be a string"),
    (lambda: ormid.mvn_quantile(0.5, corr=np.eye(2), error_rule="x"), ValueError, "error_rule"),
    (lambda: ormid.mvn_cdf("abc"), TypeError, "upper must be an array of real numbers"),
    (lambda: ormid.mvn_cdf([1j, 0]), TypeError, "upper must be real"),
    (lambda: ormid.mvn_cdf(0.5), ValueError, "upper must have shape"),
    (lambda: ormid.mvn_cdf(np.zeros((2, 0))), ValueError, "at least one variable"),
    (lambda: ormid.mvn_cdf([0, 0], [0, 0, 0]), ValueError,
     r"upper and lower do not broadcast together: shapes \(2,\), \(3,\)"),
    (lambda: ormid.mvn_cdf([0, 0], mean=np.zeros((3, 3))), ValueError,
     "upper and mean do not broadcast"),
    (lambda: ormid.mvn_cdf([0, NAN]), ValueError, r"upper must not be NaN \(NaN at index \(1,\)\)"),
    (lambda: ormid.mvn_cdf([0, 0], [[0, 0], [NAN, 0]]), ValueError,
     r"lower must not be NaN \(NaN at index \(1, 0\)\)"),
    (lambda: ormid.mvn_cdf([0, 0], mean=[np.inf, 0]), ValueError, "mean must be finite"),
    (lambda: ormid.mvn_cdf([0, 0], cov=np.eye(2), corr=np.eye(2)), TypeError,
     "give cov or corr, not both"),
    (lambda: ormid.mvn_cdf([0, 0], cov=np.eye(3)), ValueError,
     "cov is 3 x 3 but the limits have 2 variables"),
    (lambda: ormid.mvn_cdf([0, 0], cov=[1, 2]), ValueError, "cov must be a square matrix"),
    (lambda: ormid.mvn_cdf([0, 0], cov=[[1, NAN], [NAN, 1]]), ValueError, "cov must be finite"),
    (lambda: ormid.mvn_cdf([0, 0], cov=[[1, 0.5], [0.2, 1]]), ValueError,
     "cov: .*not symmetric"),
    (lambda: ormid.mvn_cdf([0, 0], cov=[[1, 0], [0, 0]]), ValueError,
     "cov: variance of variable 1 is 0"),
    (lambda: ormid.mvn_cdf([0, 0], cov=[[1, 0], [0, -2]]), ValueError, "cov: .*semidefinite"),
    (lambda: ormid.mvn_cdf([0, 0, 0], cov=PSD_FAIL), ValueError, "cov: .*semidefinite"),
    (lambda: ormid.mvt_cdf([0, 0, 0], corr=PSD_FAIL, df=3, method="subregion"), ValueError,
     "corr: .*semidefinite"),
    (lambda: ormid.mvt_cdf([0, 0, 0], corr=PSD_FAIL, df=3, method="crude"), ValueError,
     "corr: .*semidefinite"),
    (lambda: ormid.mvn_cdf([0, 0], corr=[[1, 0.5], [0.4, 1]]), ValueError,
     r"corr is not symmetric: corr\[0, 1\] = 0.5 but corr\[1, 0\] = 0.4"),
    (lambda: ormid.mvn_cdf([0, 0], corr=[[2, 0.5], [0.5, 1]]), ValueError,
     r"corr must have a unit diagonal, but corr\[0, 0\] = 2.0"),
    (lambda: ormid.mvn_cdf([0, 0], corr=1.5), ValueError, "corr: "),
    (lambda: ormid.mvn_cdf(np.zeros(101)), ValueError,
     "upper has 101 variables on its last axis; method 'lattice' handles at most 100"),
    (lambda: ormid.mvt_cdf(np.zeros(21), df=3, method="crude"), ValueError,
     "method 'crude' handles at most 20"),
    (lambda: ormid.mvt_cdf(np.zeros(51), df=3, method="spherical"), ValueError,
     "method 'spherical' handles at most 50"),
    (lambda: ormid.mvn_cdf([0, 0], method="simpson"), ValueError,
     "method must be one of lattice, crude"),
    (lambda: ormid.mvn_cdf([0, 0], method=3), TypeError, "method must be a string"),
    (lambda: ormid.mvn_cdf([0, 0], method="korobov"), ValueError,
     "method 'korobov' computes Student t probabilities only"),
    (lambda: ormid.mvt_cdf([0, 0], df=None), TypeError, "mvt_cdf needs df"),
    (lambda: ormid.mvt_cdf([0, 0], df=2.5), ValueError, "df must be a whole number from 1 to"),
    (lambda: ormid.mvt_cdf([0, 0], df=0), ValueError, "df must be a whole number"),
    (lambda: ormid.mvt_cdf([0, 0], df=100001), ValueError, "df must be a whole number"),
    (lambda: ormid.mvt_cdf([0, 0], df=NAN), ValueError, "df must be a whole number"),
    (lambda: ormid.mvt_cdf([0, 0], df="5"), TypeError, "df must be a number"),
    (lambda: ormid.mvt_cdf([0, 0], df=np.inf, method="crude"), ValueError, "finite df"),
    (lambda: ormid.mvt_cdf([0, 0], df=3, delta=[1, 2], method="crude"), ValueError,
     "delta: non-central t probabilities need method='lattice'"),
    (lambda: ormid.mvt_cdf([0, 0], df=3, delta=[1, 2, 3]), ValueError,
     r"delta must have shape \(2,\)"),
    (lambda: ormid.mvt_cdf([0, 0], df=3, delta=[1, np.inf]), ValueError,
     "delta must be finite"),
    (lambda: ormid.mvn_cdf([0, 0], abseps=-1), ValueError, "abseps must be a finite number"),
    (lambda: ormid.mvn_cdf([0, 0], releps=NAN), ValueError, "releps must be a finite number"),
    (lambda: ormid.mvn_cdf([0, 0], abseps="x"), TypeError, "abseps must be a real number"),
    (lambda: ormid.mvn_cdf([0, 0], maxpts=0), ValueError, "maxpts must be at least 1"),
    (lambda: ormid.mvn_cdf([0, 0], maxpts=10.5), TypeError, "maxpts must be a whole number"),
    (lambda: ormid.mvn_cdf([0, 0], seed=-1), ValueError, "seed must be between 0 and"),
    (lambda: ormid.mvn_cdf([0, 0], seed=2**64), ValueError, "seed must be between 0 and"),
    (lambda: ormid.mvn_cdf([0, 0], seed=1.5), TypeError, "seed must be a whole number"),
    (lambda: ormid.mvn_cdf([0, 0], threads=-1), ValueError, "threads must be between 0"),
    (lambda: ormid.mvn_cdf([0, 0], threads=True), TypeError, "threads must be a whole number"),
    (lambda: ormid.mvn_quantile(0.95), TypeError, "needs cov or corr"),
    (lambda: ormid.mvn_quantile(0.95, corr=0.5), ValueError, "corr must be a matrix"),
    (lambda: ormid.mvn_quantile(1.0, np.eye(2)), ValueError, "p must lie strictly between"),
    (lambda: ormid.mvn_quantile([0.5, NAN], np.eye(2)), ValueError, "p must lie strictly"),
    (lambda: ormid.mvn_quantile(0.9, np.eye(2), tail="left"), ValueError,
     "tail must be one of lower, upper, both"),
    (lambda: ormid.mvn_quantile(0.9, np.eye(2), df=0.5), ValueError, "df must be a whole"),
    (lambda: ormid.mvn_quantile(0.9, [[1, 2], [2, 1]]), ValueError, "cov: .*semidefinite"),
    (lambda: ormid.bvn_cdf([0, 0, 0]), ValueError, "upper must have 2 variables"),
    (lambda: ormid.bvn_cdf([0, 0], corr=1.5), ValueError, r"corr must lie in \[-1, 1\]"),
    (lambda: ormid.bvn_cdf([0, 0], corr=[0.1, 0.2, 0.3], lower=[[0, 0]] * 2), ValueError,
     "corr of shape"),
    (lambda: ormid.bvn_cdf([0, NAN]), ValueError, "upper must not be NaN"),
    (lambda: ormid.bvn_cdf([0, 0], std=[1, 0]), ValueError, "std must be positive"),
    (lambda: ormid.bvn_cdf([0, 0], mean=[NAN, 0]), ValueError, "mean must be finite"),
    (lambda: ormid.bvt_cdf([0, 0], df=None), TypeError, "bvt_cdf needs df"),
    (lambda: ormid.bvt_cdf([0, 0], df=-3), ValueError, "df must be a whole number"),
    (lambda: ormid.gauss_rule("jacobi", 3, alpha=-1), ValueError,
     "alpha must be a finite number above -1"),
    (lambda: ormid.gauss_rule("lobatto", 3, beta=-2.5), ValueError,
     "beta must be a finite number above -1"),
    (lambda: ormid.gauss_rule("laguerre", 3, alpha=NAN), ValueError, "alpha must be a finite"),
    (lambda: ormid.gauss_rule("hermite", 3, alpha=np.inf), ValueError, "alpha must be a finite"),
    (lambda: ormid.gauss_rule("hermite", -1), ValueError, "n must be between 0 and 1000"),
    (lambda: ormid.gauss_rule("hermite", 1001), ValueError, "n must be between 0 and 1000"),
    (lambda: ormid.gauss_rule("legendre", 3), ValueError, "kind must be one of"),
    (lambda: ormid.gauss_rule("jacobi", 3, alpha="a"), TypeError, "alpha must be a real"),
    (lambda: ormid.sobol(7, 3), ValueError, "dim must be between 1 and 6"),
    (lambda: ormid.sobol(0, 3), ValueError, "dim must be between 1 and 6"),
    (lambda: ormid.sobol(2, -1), ValueError, "count must be at least 0"),
    (lambda: ormid.sobol(2, 2, skip=2**30 - 2), ValueError, "count: 2 more points pass the end"),
    (lambda: ormid.sobol(2, 1, skip=2**30), ValueError, "skip must be between 0 and"),
]


@pytest.mark.parametrize("call,exception,pattern", CASES,
                         ids=[case[2][:40] for case in CASES])
def test_refusals_name_the_argument(call, exception, pattern):
    with pytest.raises(exception, match=pattern):
        call()


def test_nothing_is_computed_for_a_refused_call(monkeypatch):
    called = []
    real = _native.probability_batch

    def spy(*arguments):
        called.append(arguments)
        return real(*arguments)

    monkeypatch.setattr(_native, "probability_batch", spy)
    upper = np.zeros((1000, 3))
    upper[999, 2] = NAN
    with pytest.raises(ValueError, match="NaN"):
        ormid.mvn_cdf(upper, corr=0.5)
    with pytest.raises(ValueError, match="semidefinite"):
        ormid.mvn_cdf(np.zeros((1000, 3)), cov=PSD_FAIL)
    # A matrix the library refuses is refused before any row is integrated:
    # the call reaches the library but returns without writing results.
    assert len(called) == 1


def test_a_closed_sobol_generator_refuses_to_work():
    generator = ormid.Sobol(3)
    generator.close()
    with pytest.raises(ValueError, match="closed"):
        generator.next()
