"""The habits of scipy and R users that used to give silent wrong answers,
now refused with a message that says what to do, and the conventions every
function shares (defaults, equicorrelation, results usable as arrays)."""
import inspect
import math

import numpy as np
import pytest

import ormid
import ormid.dask

INF = np.inf
COV = [[2, 0.6], [0.6, 1]]


@pytest.mark.parametrize("call, pattern", [
    # scipy's order: x, mean, cov.
    (lambda: ormid.mvn_cdf([1, .5], [.2, -.3], COV), "only the upper limit is positional"),
    (lambda: ormid.mvt_cdf([1, .5], [.2, -.3], COV, df=3), "only the upper limit is positional"),
    # R's order: lower, upper.
    (lambda: ormid.mvn_cdf([-INF, -INF], [1, .5]), "only the upper limit is positional"),
    (lambda: ormid.dask.mvn_cdf(np.zeros((4, 2)), np.zeros((4, 2))), "positional"),
])
def test_a_positional_mean_matrix_or_lower_limit_is_a_type_error(call, pattern):
    with pytest.raises(TypeError, match=pattern):
        call()


def test_the_scipy_call_with_keywords_gives_the_intended_probability():
    # P(X <= (1, .5)), X ~ N((.2, -.3), COV) = P(Z1 <= .8/sqrt2, Z2 <= .8), rho = .6/sqrt2:
    # checked with the bivariate normal of the library's own t-free path.
    got = float(ormid.mvn_cdf([1, .5], mean=[.2, -.3], cov=COV, seed=1))
    direct = float(ormid.bvn_cdf([0.8 / math.sqrt(2), 0.8], corr=0.6 / math.sqrt(2)))
    assert got == pytest.approx(0.6094, abs=1e-4)
    assert got == pytest.approx(direct, abs=1e-12)


@pytest.mark.parametrize("upper, lower, where", [
    ([-INF, -INF], [1, .5], r"the rectangle, coordinate 0 \(lower 1.0, upper -inf\)"),
    ([[0, 0], [0, 0], [1, -1]], [-1, -0.5], r"rectangle \(2,\), coordinate 1"),
    (np.zeros((2, 3, 2)), np.array([0, 1.0]), r"rectangle \(0, 0\), coordinate 1"),
])
def test_a_lower_limit_above_its_upper_limit_is_refused_naming_where(upper, lower, where):
    with pytest.raises(ValueError, match=where):
        ormid.mvn_cdf(upper, lower=lower)
    with pytest.raises(ValueError, match="allow_empty=True"):
        ormid.mvt_cdf(upper, lower=lower, df=4)
    empty = ormid.mvn_cdf(upper, lower=lower, allow_empty=True, seed=1)
    assert np.all(np.asarray(empty.value)[np.any(np.greater(lower, upper), axis=-1)] == 0)


def test_one_set_of_defaults():
    for function in (ormid.mvn_cdf, ormid.mvt_cdf, ormid.dask.mvn_cdf, ormid.dask.mvt_cdf,
                     ormid.mvn_quantile, ormid.mvt_quantile):
        parameters = inspect.signature(function).parameters
        assert parameters["abseps"].default == 1e-4, function
        assert parameters["releps"].default == 0, function
        assert parameters["maxpts"].default == 1000000, function
        for name, parameter in parameters.items():
            if name not in ("upper", "p", "positional"):
                assert parameter.kind == parameter.KEYWORD_ONLY, (function, name)
    from ormid import _native

    options = _native.options()
    assert (options.maxpts, options.abseps, options.releps) == (1000000, 1e-4, 0)


def test_masked_arrays_are_refused():
    masked = np.ma.masked_array([0.0, 1.0], mask=[False, True])
    for call in (lambda: ormid.mvn_cdf(masked), lambda: ormid.mvn_cdf([1, 1], lower=masked),
                 lambda: ormid.mvn_cdf([1, 1], mean=masked)):
        with pytest.raises(TypeError, match="masked array"):
            call()


def test_a_result_is_usable_as_an_array():
    result = ormid.mvn_cdf(np.array([[0, 0], [INF, INF], [0, INF]]), corr=0.5, seed=1)
    assert len(result) == 3
    assert np.asarray(result).tolist() == result.value.tolist()
    assert result[1] == 1.0 and result[2] == 0.5
    assert [float(v) for v in result] == result.value.tolist()
    assert np.allclose(np.asarray(result) * 2, result.value * 2)
    one = ormid.mvn_cdf([0, 0], corr=0.5, seed=1)
    with pytest.raises(TypeError, match="single problem"):
        len(one)
    assert np.asarray(one).shape == ()


def test_a_pandas_frame_keeps_its_index():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame({"a": [0.0, 1.0, INF], "b": [0.0, INF, INF]},
                             index=["x", "y", "z"])
    result = ormid.mvn_cdf(frame, corr=0.5, seed=3)
    assert list(result.value.index) == ["x", "y", "z"]
    assert list(result.status.index) == ["x", "y", "z"]
    assert result.value["z"] == 1.0
    plain = ormid.mvn_cdf(frame.to_numpy(), corr=0.5, seed=3)
    assert result.value.to_numpy().tobytes() == plain.value.tobytes()


def test_sobol_writes_into_a_given_array():
    whole = ormid.sobol(3, 40)
    out = np.full((10, 3), np.nan)
    assert ormid.sobol(3, skip=30, out=out) is out
    np.testing.assert_array_equal(out, whole[30:])
    generator = ormid.Sobol(3)
    for start in range(0, 40, 10):
        generator.next(out=out)
        np.testing.assert_array_equal(out, whole[start:start + 10])
    for bad, error in ((np.zeros((4, 2)), ValueError), (np.zeros((4, 3), np.float32), ValueError),
                       (np.zeros((3, 4)).T, ValueError), ([[0.0] * 3], TypeError)):
        with pytest.raises(error, match="out"):
            ormid.sobol(3, out=bad)
    with pytest.raises(ValueError, match="does not match"):
        ormid.sobol(3, 5, out=np.zeros((4, 3)))
