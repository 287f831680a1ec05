"""Shared fixtures of the package's tests."""
import os
import sys

import numpy as np
import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


@pytest.fixture
def output_dir(tmp_path):
    """Where files written by tests go: the build tree's folder under CTest
    (ORMID_TEST_OUTPUT), a temporary one otherwise."""
    folder = os.environ.get("ORMID_TEST_OUTPUT")
    if not folder:
        return tmp_path
    os.makedirs(folder, exist_ok=True)
    return folder


def equicorrelation(n, rho):
    matrix = np.full((n, n), float(rho))
    np.fill_diagonal(matrix, 1.0)
    return matrix


def random_covariance(n, seed):
    """A well-conditioned covariance with unequal variances."""
    rng = np.random.default_rng(seed)
    factor = rng.normal(size=(n, n)) + n * np.eye(n) * 0.5
    cov = factor @ factor.T
    scale = rng.uniform(0.5, 3.0, size=n)
    return cov * np.outer(scale, scale)
