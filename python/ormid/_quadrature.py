"""Gauss rules of probability densities."""
import ctypes

import numpy as np

from . import _arguments, _native

# The families by the names users know them, with the library's aliases.
_KINDS = {"jacobi": "jacobi", "laguerre": "laguerre", "hermite": "hermite",
          "radau": "radau_jacobi", "radau_jacobi": "radau_jacobi",
          "lobatto": "lobatto_jacobi", "lobatto_jacobi": "lobatto_jacobi",
          "radau_laguerre": "radau_laguerre"}
# The library's sizes are C ints; below that, memory is the limit (large
# rules are built in O(n): a million nodes in a few tens of milliseconds).
_MAX_NODES = 2**31 - 1


def gauss_rule(kind, n, alpha=0.0, beta=0.0):
    """Nodes and weights of a Gauss rule of a probability density.

    Densities, each of mass 1 (so the weights sum to 1):

    - ``"jacobi"``, ``"radau"``, ``"lobatto"``: the beta density
      u^alpha (1-u)^beta / B(alpha+1, beta+1) on (0, 1);
    - ``"laguerre"``, ``"radau_laguerre"``: the gamma density
      x^alpha e^-x / Gamma(alpha+1) on (0, inf);
    - ``"hermite"``: |x|^alpha e^(-x^2) / Gamma((alpha+1)/2) on the line.

    Parameters
    ----------
    kind : str
        The family, as above.
    n : int
        Number of free nodes, 0 to 2**31 - 1 (as memory allows). The Radau
        rules add the fixed node 0, the Lobatto rule the nodes 0 and 1.
    alpha, beta : float, optional
        Parameters above -1 (``beta`` for the beta families only).

    Returns
    -------
    nodes, weights : ndarray
        In increasing order of the nodes, fixed nodes included. A Gauss
        rule is exact for polynomials of degree 2n - 1, Radau 2n, Lobatto
        2n + 1. Weights below the smallest normal double (2.2e-308), far
        out in the tails of large rules, are 0.

    Raises
    ------
    ValueError
        For an unknown kind, n outside 0..2**31 - 1, alpha or beta not
        above -1 or not finite.

    Examples
    --------
    Lobatto with one free node is Simpson's rule:

    >>> import ormid
    >>> nodes, weights = ormid.gauss_rule("lobatto", 1)
    >>> nodes.tolist(), (weights * 6).round(12).tolist()
    ([0.0, 0.5, 1.0], [1.0, 4.0, 1.0])
    """
    family = _KINDS.get(_arguments.choice(kind, "kind", tuple(_KINDS)))
    n = _arguments.count(n, "n", 0, _MAX_NODES)
    alpha = _parameter(alpha, "alpha")
    beta = _parameter(beta, "beta") if family in ("jacobi", "radau_jacobi",
                                                  "lobatto_jacobi") else 0.0
    x, w = np.empty(n), np.empty(n)
    w0, w1 = ctypes.c_double(), ctypes.c_double()
    code = _native.gauss_rule(_native.RULES[family], n, alpha, beta, x.ctypes.data,
                              w.ctypes.data, ctypes.byref(w0), ctypes.byref(w1))
    if code == _native.ERR_RULE_PARAMETER:
        raise ValueError("alpha = %r, beta = %r: %s" % (alpha, beta, _native.strerror(code)))
    if code != _native.OK:
        raise ValueError("%s (kind %r, n = %d)" % (_native.strerror(code), kind, n))
    if family in ("radau_jacobi", "radau_laguerre"):
        return np.concatenate(([0.0], x)), np.concatenate(([w0.value], w))
    if family == "lobatto_jacobi":
        return np.concatenate(([0.0], x, [1.0])), np.concatenate(([w0.value], w, [w1.value]))
    return x, w


def _parameter(value, name):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError("%s must be a real number, not %r" % (name, value))
    value = float(value)
    if not (np.isfinite(value) and value > -1):
        raise ValueError("%s must be a finite number above -1, not %r" % (name, value))
    return value
