"""Large Gauss rules through the Python layer: no cap but memory, and the
rules still those of their densities."""
import numpy as np

import ormid


def test_a_million_hermite_nodes():
    nodes, weights = ormid.gauss_rule("hermite", 10**6)
    assert nodes.shape == weights.shape == (10**6,)
    assert np.all(np.diff(nodes) > 0)
    np.testing.assert_array_equal(nodes, -nodes[::-1])
    assert abs(weights.sum() - 1) < 1e-12
    # Far out in the tails the weights underflow: they are 0, never subnormal.
    assert np.all((weights == 0) | (weights >= np.finfo(float).tiny))
    assert weights[0] == 0
    # E[X^2] = 1/2 for the density e^(-x^2) / sqrt(pi).
    assert abs(np.dot(weights, nodes**2) - 0.5) < 1e-12


def test_large_rules_keep_the_means_of_their_densities():
    for kind, alpha, beta, mean in (("jacobi", 0.5, 2.0, 1.5 / 4.5),
                                    ("laguerre", 3.0, 0.0, 4.0),
                                    ("lobatto", -0.5, 0.5, 0.5 / 2.0),
                                    ("radau_laguerre", 0.0, 0.0, 1.0)):
        nodes, weights = ormid.gauss_rule(kind, 20001, alpha=alpha, beta=beta)
        assert abs(weights.sum() - 1) < 1e-13, kind
        assert abs(np.dot(weights, nodes) - mean) < 1e-13 * (1 + mean), kind
