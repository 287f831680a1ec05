#!/usr/bin/python3
"""Bivariate normal and Student t lower-orthant probabilities, and univariate
normal and t distribution values, at extreme points, in high precision.

P(X <= h, Y <= k) is one integral over the first variable of its density
times the conditional probability of the second: given X = x, Y is normal
with mean r x and variance 1 - r^2 (normal case), or (Y - r x) / s(x) is
Student t with nu + 1 degrees of freedom, s(x)^2 = (1 - r^2)(nu + x^2)/(nu + 1)
(t case). The integral is always taken over a tail with a positive
integrand, so nothing cancels: over x <= h when h <= 0 (or over y <= k after
swapping the variables), and for h, k > 0 through
1 - P(X > h) - P(Y > k) + P(X > h, Y > k). Beyond |x| = 1 a tail is
integrated in |x| = e^u with breakpoints doubling in u, so that limits up to
1e300 stay at scale 1; the point x = k / r where the conditional probability
turns is a breakpoint. The univariate t distribution is the regularised incomplete
beta function (or, for large nu where its series do not converge, the
integral of the density).

Writes tests/dist/reference/extreme_points.inc with one brace-enclosed
entry per point:
  {kind, nu, h, k, r, value}
kind 0: bivariate lower orthant P(X <= h, Y <= k), nu = 0 for the normal;
kind 1: univariate P(T <= h) (k and r unused), nu = 0 for the normal.
Values are printed to 17 significant digits (correctly rounded doubles),
as 0.0 below the range of doubles.
Run from the repository root: /usr/bin/python3 tools/reference/bivariate_extreme_points.py
"""
import random
import sys

import mpmath

mpmath.mp.dps = 40
mp = mpmath.mpf


def t_cdf(nu, t):
    t = mp(t)
    if nu == 0:
        return mpmath.ncdf(t)
    t2 = t * t
    try:
        if t2 < nu:
            # Near the centre the complementary form converges quickly (for
            # large nu the direct one does not converge at all).
            tail = (1 - mpmath.betainc(mp(1) / 2, mp(nu) / 2, 0, t2 / (nu + t2),
                                       regularized=True)) / 2
        else:
            tail = mpmath.betainc(mp(nu) / 2, mp(1) / 2, 0, nu / (nu + t2), regularized=True) / 2
    except (ValueError, mpmath.libmp.libhyper.NoConvergence):
        # Large nu where neither series converges: the density's integral.
        tail = mpmath.quad(lambda x: density(nu, x), [-mpmath.inf, -abs(t)])
    return tail if t < 0 else 1 - tail


def density(nu, x):
    if nu == 0:
        return mpmath.npdf(x)
    nu = mp(nu)
    return mpmath.exp(mpmath.loggamma((nu + 1) / 2) - mpmath.loggamma(nu / 2)
                      - (nu + 1) / 2 * mpmath.log1p(x * x / nu)) / mpmath.sqrt(nu * mpmath.pi)


def conditional(nu, k, r, x, upper):
    """P(Y <= k | X = x), or P(Y > k | X = x) when upper."""
    z = k - r * x
    if nu == 0:
        z = z / mpmath.sqrt(1 - r * r)
    else:
        z = z * mpmath.sqrt((nu + 1) / ((1 - r * r) * (nu + x * x)))
    return t_cdf(nu + 1 if nu else 0, -z if upper else z)


def tail_integral(nu, a, k, r, above):
    """Integral over x >= a (above, a > 0) or x <= a (a <= 0) of density(x)
    times P(Y > k | x) (above) or P(Y <= k | x)."""
    a, k, r = mp(a), mp(k), mp(r)
    sign = 1 if above else -1
    # In y = sign * x the region is y >= b >= 0.
    b = sign * a
    f = lambda y: density(nu, y) * conditional(nu, k, r, sign * y, above)
    turn = sign * k / r if r != 0 else None
    total = mp(0)
    if b < 1:
        points = sorted(set([b, mp(1)] + ([turn] if turn is not None and b < turn < 1 else [])))
        total += mpmath.quad(f, points, maxdegree=10)
    # Beyond 1 in y = e^u, with breakpoints doubling in u, so that limits
    # up to 1e300 and a far turning point stay at scale 1.
    u0 = mpmath.log(max(b, mp(1)))
    # The normal density beyond 60 is below 1e-780: nothing a double holds.
    end = mpmath.log(60) if nu == 0 else mpmath.inf
    if u0 >= end:
        return total
    points = [u0] + [u0 + 2 ** j for j in range(-2, 10)]
    if turn is not None and turn > max(b, mp(1)):
        points.append(mpmath.log(turn))
    points = sorted(p for p in set(points) if p < end) + [end]
    g = lambda u: mpmath.exp(u) * f(mpmath.exp(u))
    total += mpmath.quad(g, points, maxdegree=10)
    return total


def lower_orthant(nu, h, k, r):
    h, k, r = mp(h), mp(k), mp(r)
    if r == 1:
        return t_cdf(nu, min(h, k))
    if r == -1:
        return max(mp(0), t_cdf(nu, h) - t_cdf(nu, -k))
    if h > k:
        h, k = k, h
    if h <= 0:
        return tail_integral(nu, h, k, r, False)
    both_above = tail_integral(nu, h, k, r, True)
    return 1 - t_cdf(nu, -h) - t_cdf(nu, -k) + both_above


def main():
    rng = random.Random(20261221)
    magnitudes = [1e-300, 1e-30, 1e-8, 0.25, 1.0, 2.5, 7.0, 40.0, 1e3, 1e6, 1e8, 1e10, 1e15,
                  1e30, 1e77, 1e100, 3.5e153, 4e153, 1e200, 1e300]
    normal_magnitudes = [1e-300, 1e-8, 0.25, 1.0, 2.5, 7.0, 12.0, 25.0, 37.0]
    correlations = [0.0, 0.3, -0.3, 0.5, -0.6, 0.9, -0.95, 0.999, -0.999999, 1 - 1e-9,
                    -(1 - 1e-12), 1.0, -1.0]
    dofs = [1, 2, 3, 4, 5, 7, 10, 25, 100, 1000]
    points = []
    for _ in range(300):
        nu = rng.choice(dofs + [0])
        pool = normal_magnitudes if nu == 0 else magnitudes
        h = rng.choice(pool) * rng.choice([-1, 1])
        k = rng.choice(pool) * rng.choice([-1, 1])
        points.append((0, nu, h, k, rng.choice(correlations)))
    # The faults of large limits: near 1 for odd nu, overflowing products,
    # the even leading factor beyond 3.4e153, far tails.
    for nu in (1, 3, 5, 2, 4):
        for h in (1e14, 1e15, 1e16, 1e80, 1e103, 4e153, 1e200):
            points.append((0, nu, h, h, 0.0))
            points.append((0, nu, h, 0.5 * h, 0.5))
        points.append((0, nu, -1.0, -1e9, 0.0))
        points.append((0, nu, 1.0, -1e9, 0.0))
        points.append((0, nu, -1e8, 2.0, -0.5))
    for nu in (100000, 99999):
        for h, k, r in ((1.0, -0.5, 0.3), (-3.0, 2.0, -0.7), (5.0, 5.0, 0.99), (1e8, -1e8, 0.0)):
            points.append((0, nu, h, k, r))
    # Where the t series loses digits: one limit far out (1 minus a ratio of
    # the series below the rounding of 1), the other moderate.
    for nu in (1, 2, 3, 4, 7, 20):
        for e in (6, 7, 7.5, 8, 8.5, 9, 10, 12):
            for k in (0.5, 3.0):
                for r in (0.0, -0.5, 0.5):
                    points.append((0, nu, -10.0 ** e, k, r))
                    points.append((0, nu, 10.0 ** e, k, r))
    for nu in [0] + dofs + [99999, 100000]:
        for t in (-1e300, -1e154, -1e15, -1e8, -37.0, -7.0, -1.0, -1e-300, 0.5, 3.0, 1e5, 1e100):
            if nu == 0 and abs(t) > 38:
                continue
            points.append((1, nu, t, 0.0, 0.0))
    out = ["// {kind, nu, h, k, r, value}: made by tools/reference/bivariate_extreme_points.py",
           "// (kind 0: P(X <= h, Y <= k); kind 1: P(T <= h); nu 0 is the normal)."]
    for i, (kind, nu, h, k, r) in enumerate(points):
        try:
            v = lower_orthant(nu, h, k, r) if kind == 0 else t_cdf(nu, h)
        except Exception:
            print("failed at", kind, nu, h, k, r, file=sys.stderr)
            raise
        # Below half the smallest subnormal a double holds 0.
        text = "0.0" if v < mp("2.5e-324") else mpmath.nstr(v, 17, min_fixed=1, max_fixed=0)
        out.append("{%d, %d, %r, %r, %r, %s}," % (kind, nu, h, k, r, text))
        if i % 50 == 0:
            print(i, file=sys.stderr)
    with open("tests/dist/reference/extreme_points.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
