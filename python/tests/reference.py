"""Independent values for the tests: closed forms and one-dimensional
integrals (numerics.py: mpmath's quadrature, erfc), with no code in common
with the library.

Equicorrelated variables (correlation rho >= 0 between every pair) are
X_i = sqrt(rho) Z + sqrt(1 - rho) E_i with independent standard normals, so
given Z the rectangle probability is a product of univariate ones, and the
whole probability is one integral over Z. A Student t vector divides every
X_i by S = sqrt(W / nu), W chi-square with nu degrees of freedom, which adds
one integral over S.
"""
import math

import numpy as np

from numerics import brentq, ndtr, normal_gauss_rule, quad


def bivariate_orthant(r):
    """P(X1 <= 0, X2 <= 0) at correlation r (Sheppard)."""
    return 0.25 + math.asin(r) / (2 * math.pi)


def trivariate_orthant(r12, r13, r23):
    """P(X1 <= 0, X2 <= 0, X3 <= 0)."""
    return 0.125 + (math.asin(r12) + math.asin(r13) + math.asin(r23)) / (4 * math.pi)


def equicorrelated_normal(lower, upper, rho):
    """P(lower_i <= X_i <= upper_i for all i), X equicorrelated normal."""
    lower, upper = np.asarray(lower, float), np.asarray(upper, float)
    a, c = math.sqrt(rho), math.sqrt(1 - rho)

    def given_z(z):
        return math.exp(-z * z / 2) / math.sqrt(2 * math.pi) * float(np.prod(
            ndtr((upper - a * z) / c) - ndtr((lower - a * z) / c)))

    return quad(given_z, -np.inf, np.inf)


def scale_density(s, nu):
    """Density of S = sqrt(W / nu), W chi-square with nu degrees of freedom."""
    log_density = (nu / 2 * math.log(nu) + (nu - 1) * math.log(s) - nu * s * s / 2
                   - (nu / 2 - 1) * math.log(2) - math.lgamma(nu / 2))
    return math.exp(log_density)


def equicorrelated_t(lower, upper, rho, nu):
    """P(lower_i <= T_i <= upper_i for all i), T equicorrelated Student t.
    Given S = s the rectangle is a normal one with limits times s, whose
    integral over Z (analytic in Z) is taken by a 96-point Gauss-Hermite
    rule, so the outer integral over S stays fast."""
    lower, upper = np.asarray(lower, float), np.asarray(upper, float)
    z, w = normal_gauss_rule(96)
    a, c = math.sqrt(rho), math.sqrt(1 - rho)

    def given_s(s):
        if s == 0:
            return 0.0
        inner = np.prod(ndtr((upper[:, None] * s - a * z) / c)
                        - ndtr((lower[:, None] * s - a * z) / c), axis=0)
        return scale_density(s, nu) * float(np.dot(w, inner))

    return quad(given_s, 0, np.inf)


def equicoordinate_quantile(p, n, rho, tail, nu=None):
    """q with P(all X_i <= q) = p ("lower"), P(all X_i > -q) = p ("upper",
    the same q by symmetry) or P(all |X_i| <= q) = p ("both")."""
    def probability(q):
        lower = np.full(n, -q if tail == "both" else -np.inf)
        upper = np.full(n, q)
        if nu is None:
            return equicorrelated_normal(lower, upper, rho)
        return equicorrelated_t(lower, upper, rho, nu)

    return brentq(lambda q: probability(q) - p, -10 if tail != "both" else 0, 20, xtol=1e-12)
