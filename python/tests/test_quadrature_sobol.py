"""Gauss rules against the moments of their densities; Sobol points
against the structure of the sequence."""
import math
import threading

import numpy as np
import pytest

import ormid
from numerics import lbeta


def beta_moment(k, a, b):
    return math.exp(lbeta(a + k + 1, b + 1) - lbeta(a + 1, b + 1))


def gamma_moment(k, a):
    return math.exp(math.lgamma(a + k + 1) - math.lgamma(a + 1))


def hermite_moment(k, a):
    if k % 2:
        return 0.0
    return math.exp(math.lgamma((a + k + 1) / 2) - math.lgamma((a + 1) / 2))


# (kind, n, alpha, beta, moment function, exact degree, number of nodes)
RULES = [("jacobi", 5, 0.5, 1.5, lambda k: beta_moment(k, 0.5, 1.5), 9, 5),
         ("radau", 4, -0.5, 2.0, lambda k: beta_moment(k, -0.5, 2.0), 8, 5),
         ("lobatto", 4, 1.0, 0.0, lambda k: beta_moment(k, 1.0, 0.0), 9, 6),
         ("laguerre", 6, 2.0, 0.0, lambda k: gamma_moment(k, 2.0), 11, 6),
         ("radau_laguerre", 3, 0.0, 0.0, lambda k: gamma_moment(k, 0.0), 6, 4),
         ("hermite", 7, 0.0, 0.0, lambda k: hermite_moment(k, 0.0), 13, 7),
         ("hermite", 6, 1.5, 0.0, lambda k: hermite_moment(k, 1.5), 11, 6)]


@pytest.mark.parametrize("kind,n,alpha,beta,moment,degree,size", RULES,
                         ids=[r[0] + str(r[1]) for r in RULES])
def test_rules_integrate_polynomials_exactly_to_their_degree(kind, n, alpha, beta, moment,
                                                             degree, size):
    nodes, weights = ormid.gauss_rule(kind, n, alpha=alpha, beta=beta)
    assert nodes.shape == weights.shape == (size,)
    assert np.all(np.diff(nodes) > 0) and np.all(weights > 0)
    for k in range(degree + 1):
        assert np.dot(weights, nodes ** k) == pytest.approx(moment(k), rel=1e-11, abs=1e-13)
    assert abs(np.dot(weights, nodes ** (degree + 1)) - moment(degree + 1)) > 1e-8


def test_rule_parameter_out_of_range_raises_and_the_interpreter_goes_on():
    for alpha in (-1.0, -7.5):
        with pytest.raises(ValueError):
            ormid.gauss_rule("jacobi", 4, alpha=alpha)
    nodes, weights = ormid.gauss_rule("jacobi", 2)
    np.testing.assert_allclose(nodes, [0.5 - 0.5 / np.sqrt(3), 0.5 + 0.5 / np.sqrt(3)])


def test_rules_without_free_nodes():
    assert [a.tolist() for a in ormid.gauss_rule("lobatto", 0)] == [[0.0, 1.0], [0.5, 0.5]]
    assert [a.size for a in ormid.gauss_rule("jacobi", 0)] == [0, 0]


def test_sobol_starts_at_one_half_and_stratifies_dyadic_boxes():
    points = ormid.sobol(6, 2**10 - 1)
    assert points[0].tolist() == [0.5] * 6
    assert np.all((points >= 0) & (points < 1))
    # With the origin, the first 2^m points hold one point in each of the
    # 2^m dyadic intervals of every single coordinate.
    for m in (3, 6, 10):
        cells = np.floor(np.vstack([np.zeros(6), points[:2**m - 1]]) * 2**m)
        for axis in range(6):
            assert sorted(cells[:, axis]) == list(range(2**m))
    # And two coordinates together: every 4 x 4 box of the square gets one
    # of the first 16 points.
    box = np.floor(np.vstack([np.zeros(2), points[:15, :2]]) * 4)
    assert len({tuple(b) for b in box}) == 16


def test_skip_equals_stepping_and_the_generator_object():
    whole = ormid.sobol(3, 200)
    np.testing.assert_array_equal(ormid.sobol(3, 50, skip=150), whole[150:])
    with ormid.Sobol(3) as generator:
        assert generator.next().tolist() == whole[0].tolist()
        np.testing.assert_array_equal(generator.next(9), whole[1:10])
        assert generator.index == 10
        generator.skip_to(99)
        np.testing.assert_array_equal(next(generator), whole[99])
        generator.skip_to(0)
        np.testing.assert_array_equal(np.array([next(generator) for _ in range(3)]), whole[:3])


def test_generators_in_parallel_threads_are_independent():
    expected = ormid.sobol(4, 3000)
    outputs = [None] * 4

    def run(slot):
        generator = ormid.Sobol(4)
        outputs[slot] = np.vstack([generator.next(300) for _ in range(10)])

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for output in outputs:
        np.testing.assert_array_equal(output, expected)
