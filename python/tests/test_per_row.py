"""Matrices of shape (..., n, n) and df of shape (...) broadcast with the
limits: every rectangle's result is, to the bit, the separate call with its
own matrix and df and the same seed and row index."""
import numpy as np
import pytest

import ormid
from conftest import equicorrelation, random_covariance


def same_bits(a, b):
    return np.asarray(a).tobytes() == np.asarray(b).tobytes()


@pytest.mark.parametrize("method, df", [("lattice", None), ("lattice", "rows"),
                                        ("subregion", 5), ("crude", "rows")])
def test_each_rectangle_equals_the_separate_call_with_its_matrix_and_df(method, df):
    n = 3
    covs = np.stack([random_covariance(n, seed) for seed in range(4)]).reshape(2, 2, n, n)
    rng = np.random.default_rng(1)
    lower = rng.uniform(-2, 0, size=(3, 2, 2, n))     # broadcast against (2, 2) matrices
    upper = lower + rng.uniform(0.5, 3, size=(3, 2, 2, n))
    dfs = np.array([[3, 7], [4, 12]]) if df == "rows" else df
    options = dict(method=method, seed=99, maxpts=20000)
    whole = (ormid.mvn_cdf(upper, lower=lower, cov=covs, **options) if dfs is None
             else ormid.mvt_cdf(upper, lower=lower, cov=covs, df=dfs, **options))
    assert whole.shape == (3, 2, 2)
    for row, index in enumerate(np.ndindex(3, 2, 2)):
        own_df = dfs if np.ndim(dfs) == 0 else dfs[index[1:]]
        kwargs = dict(lower=lower[index], cov=covs[index[1:]], first_row=row, **options)
        alone = (ormid.mvn_cdf(upper[index], **kwargs) if own_df is None
                 else ormid.mvt_cdf(upper[index], df=own_df, **kwargs))
        assert same_bits(alone.value, whole.value[index]), (method, index)
        assert same_bits(alone.error, whole.error[index])


def test_heteroscedastic_groups_and_a_df_array_with_one_matrix():
    # Correlation stacks, a df per rectangle (inf: the normal), threads
    # that do not change a bit.
    corrs = np.stack([equicorrelation(4, r) for r in (0.0, 0.3, 0.6)])
    upper = np.zeros(4)
    result = ormid.mvt_cdf(upper, corr=corrs, df=[np.inf, 5, 30], seed=3, threads=3)
    again = ormid.mvt_cdf(upper, corr=corrs, df=[np.inf, 5, 30], seed=3, threads=1)
    assert same_bits(result.value, again.value)
    assert result.value[0] == pytest.approx(1 / 16, abs=1e-12)   # independent: 2^-4
    # The orthant at 0 of a t vector is that of the normal vector with the
    # same correlations (a scale mixture), whatever df; it grows with rho.
    for k, rho in ((1, 0.3), (2, 0.6)):
        normal = ormid.mvn_cdf(upper, corr=rho, seed=4, abseps=1e-6)
        assert abs(result.value[k] - normal.value) <= result.error[k] + normal.error
    assert result.value[0] < result.value[1] < result.value[2]
    per_df = ormid.mvt_cdf(np.zeros((3, 4)), corr=0.3, df=[2, 8, 100], seed=3)
    assert np.all(per_df.ok)


@pytest.mark.parametrize("call, error, pattern", [
    (lambda: ormid.mvn_cdf(np.zeros((2, 2)), cov=np.stack([np.eye(2)] * 3)), ValueError,
     "do not broadcast"),
    (lambda: ormid.mvn_cdf([0, 0], corr=np.stack([np.eye(2), [[1, .5], [.4, 1]]])), ValueError,
     r"corr\[1\] is not symmetric"),
    (lambda: ormid.mvn_cdf([0, 0], cov=np.stack([np.eye(2), np.diag([1, 0])])), ValueError,
     r"cov\[1\]: variance of variable 1 is 0"),
    (lambda: ormid.mvn_cdf([0, 0, 0], cov=np.stack([np.eye(3), [[1, .9, -.9], [.9, 1, .9],
                                                               [-.9, .9, 1]]])),
     ValueError, r"cov: .*semidefinite .*rectangle 1"),
    (lambda: ormid.mvt_cdf([0, 0], df=[3, 0.5]), ValueError, r"df\[1\] = 0.5"),
    (lambda: ormid.mvt_cdf([0, 0], df=[3, np.inf], method="crude"), ValueError, "finite df"),
    (lambda: ormid.mvt_quantile(0.9, corr=np.eye(2), df=[3, 4]), TypeError, "one number"),
])
def test_bad_per_row_inputs_name_the_matrix_or_rectangle(call, error, pattern):
    with pytest.raises(error, match=pattern):
        call()
