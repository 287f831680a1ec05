#!/usr/bin/python3
"""High-precision bivariate normal and Student t rectangle probabilities
(mpmath, 25 digits), far into the tails.

Normal: with correlation rho the conditional law of Y given X = x is
normal with mean rho x and variance 1 - rho^2, hence
  P(a0 < X < b0, a1 < Y < b1) = int_a0^b0 phi(x) P(a1 < Y < b1 | X = x) dx,
integrated by mpmath with the interval split at the points where the mass
can concentrate (the limits, 0, rho a1, rho b1, a1/rho, b1/rho).
Student t: the same with the conditional t law (see t_rectangle). The
integrand is scaled to order 1 (quad's stopping rule is absolute) and only
values whose error estimate is below 1e-18 relative are kept. The
orthant P(X > 0, Y > 0) = 1/4 + asin(rho)/(2 pi) checks the script itself.
Only values of at least 1e-300 are kept. Prints a C++ table:
  {a0, b0, a1, b1, rho, df, value}   df 0: normal.
"""
import mpmath as mp

mp.mp.dps = 25
INF = float("inf")


def t_upper(x, nu):
    if x == 0:
        return mp.mpf(1) / 2
    half = mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2
    return half if x > 0 else 1 - half


def upper(x, nu):
    if x == mp.inf:
        return mp.mpf(0)
    if x == -mp.inf:
        return mp.mpf(1)
    if nu == 0:
        return mp.erfc(x / mp.sqrt(2)) / 2
    return t_upper(x, nu)


def interval(a, b, nu):
    # Differences formed in the upper tail: 30 digits absorb the rest.
    if a + b < 0:
        a, b = -b, -a
    return upper(a, nu) - upper(b, nu)


def density(x, nu):
    if nu == 0:
        return mp.npdf(x)
    return mp.exp(mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2)) / mp.sqrt(nu * mp.pi) * \
        (1 + x * x / nu) ** (-(nu + 1) / 2)


def quad_scaled(f, cuts):
    """quad stops on an absolute error: scale the integrand to order 1 and
    keep only values whose error estimate is below 1e-18 relative."""
    scale = max(f(c) for c in cuts if mp.isfinite(c))
    if scale == 0:
        return mp.mpf(0)
    value, error = mp.quad(lambda x: f(x) / scale, cuts, maxdegree=10, error=True)
    value, error = value * scale, error * scale
    return value if error < mp.mpf(10) ** -18 * abs(value) else None


def ladder(points, lo, hi):
    """The points and close neighbours of each: the mass may be a narrow
    peak there."""
    more = set(p for p in points if lo <= p <= hi and mp.isfinite(p))
    for p in list(more):
        w = 1 / (1 + abs(p))
        for k in range(8):
            d = w * mp.mpf(4) ** (1 - k)
            for q in (p - d, p + d):
                if lo < q < hi:
                    more.add(q)
    cuts = sorted(more)
    if not mp.isfinite(lo):
        cuts = [lo] + cuts
    if not mp.isfinite(hi):
        cuts = cuts + [hi]
    return cuts


def normal_rectangle(a0, b0, a1, b1, rho):
    """Conditional formula of the bivariate normal."""
    s = mp.sqrt(1 - rho * rho)
    f = lambda x: mp.npdf(x) * interval((a1 - rho * x) / s, (b1 - rho * x) / s, 0)
    points = {a0, b0, mp.mpf(0)}
    for y in (a1, b1):
        if mp.isfinite(y):
            points.update((rho * y, y / rho))
    return quad_scaled(f, ladder(points, a0, b0))


def t_rectangle(a0, b0, a1, b1, rho, nu):
    """Conditional formula of the bivariate t: given X = x, Y is t with
    nu + 1 degrees of freedom, centre rho x and squared scale
    (1 - rho^2)(nu + x^2)/(nu + 1). Integrated in u = asinh(x), where the
    power-law tails decay exponentially, on a ladder of cuts growing
    fourfold from each point where the mass can sit out to the ends."""
    s = mp.sqrt(1 - rho * rho)

    def g(u):
        x = mp.sinh(u)
        sc = s * mp.sqrt((nu + x * x) / (nu + 1))
        return density(x, nu) * mp.cosh(u) * interval((a1 - rho * x) / sc, (b1 - rho * x) / sc,
                                                      nu + 1)

    lo = mp.asinh(a0) if mp.isfinite(a0) else -mp.inf
    hi = mp.asinh(b0) if mp.isfinite(b0) else mp.inf
    points = {a0, b0, mp.mpf(0)}
    for y in (a1, b1):
        if mp.isfinite(y):
            points.update((rho * y, y / rho))
    cuts = set()
    for p in points:
        if not (mp.isfinite(p) and a0 <= p <= b0):
            continue
        u = mp.asinh(p)
        cuts.add(u)
        d = 1 / ((1 + abs(p)) * mp.cosh(u)) / 1024
        while d < 2000:
            for q in (u - d, u + d):
                if lo < q < hi:
                    cuts.add(q)
            d *= 4
    cuts = sorted(cuts)
    cuts = ([lo] if not mp.isfinite(lo) else []) + cuts + ([hi] if not mp.isfinite(hi) else [])
    return quad_scaled(g, cuts)


def rectangle(a0, b0, a1, b1, rho, nu):
    a0, b0, a1, b1, rho = [mp.mpf(v) for v in (a0, b0, a1, b1, rho)]
    if nu == 0:
        return normal_rectangle(a0, b0, a1, b1, rho)
    return t_rectangle(a0, b0, a1, b1, rho, mp.mpf(nu))


NORMAL = []
for h in (3, 5, 10, 20, 30, 37):
    for rho in (-0.9, -0.5, 0.3, 0.5, 0.9, 0.999):
        NORMAL.append((h, INF, h, INF, rho))
        NORMAL.append((-INF, -h, -INF, -h, rho))
for case in [(1, 2, 3, 4, 0.3), (5, 5.001, 5, 5.001, 0.7), (-INF, -20, -1, 1, 0.99),
             (10, INF, -INF, -10, -0.5), (10, INF, -INF, -10, 0.5), (-INF, 8, 8, INF, -0.2),
             (-INF, INF, 30, INF, 0.9), (-1e-6, 1e-6, -1e-6, 1e-6, 0.5), (0, INF, 0, INF, 0.5),
             (-INF, 0, -INF, 0, -0.95)]:
    NORMAL.append(case)

T = []
for nu in (1, 2.5, 4, 10.5, 30):
    for h in (3, 10, 1e3, 1e10, 1e50):
        for rho in (-0.5, 0.5, 0.9):
            T.append((h, INF, h, INF, rho, nu))
    for case in [(1, 2, 3, 4, 0.3), (-INF, -1e5, -1, 1, 0.5), (1e3, INF, -INF, -1e3, -0.5),
                 (0, INF, 0, INF, 0.5), (-INF, INF, 1e4, INF, 0.9), (7, 7.01, 7, 7.01, 0.8)]:
        T.append(case + (nu,))


def main():
    print("// Generated by bivariate_values.py: a0, b0, a1, b1, rho, df (0 normal), value.")
    check = rectangle(0, INF, 0, INF, 0.5, 4) - (mp.mpf(1) / 4 + mp.asin(mp.mpf(1) / 2) / (2 * mp.pi))
    assert abs(check) < mp.mpf(10) ** -25, check
    for c in NORMAL:
        v = rectangle(*c, 0)
        if v is not None and v >= mp.mpf(10) ** -300:
            print("{%s, 0.0, %s}," % (", ".join(repr(float(x)) if abs(x) != INF else
                                             ("-INF" if x < 0 else "INF") for x in c),
                                   mp.nstr(v, 20, min_fixed=1, max_fixed=0)))
    for c in T:
        v = rectangle(*c)
        if v is not None and v >= mp.mpf(10) ** -300:
            print("{%s, %s}," % (", ".join(repr(float(x)) if abs(x) != INF else
                                           ("-INF" if x < 0 else "INF") for x in c),
                                 mp.nstr(v, 20, min_fixed=1, max_fixed=0)))


if __name__ == "__main__":
    main()
