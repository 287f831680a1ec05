"""Double-precision one-factor t orthants in log space, for
one_factor_references.py: composite Gauss-Legendre rules around the peak
of each log-concave integrand, every sum formed as a log-sum-exp. Checked
against the 30-digit mpmath integrals of that script (see check())."""
import math

SQRT2 = math.sqrt(2.0)
LOG_SQRT_2PI = 0.5 * math.log(2 * math.pi)


def _legendre(m):
    """Nodes and weights of the m-point Gauss-Legendre rule on [-1, 1]."""
    nodes, weights = [], []
    for i in range(1, m + 1):
        x = math.cos(math.pi * (i - 0.25) / (m + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, m + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = m * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp
            x -= dx
            if abs(dx) < 1e-16:
                break
        nodes.append(x)
        weights.append(2 / ((1 - x * x) * dp * dp))
    return nodes, weights


NODES, WEIGHTS = _legendre(40)


def log_q(x):
    """log of the upper normal tail, relatively accurate everywhere."""
    if x < -5:
        return math.log1p(-0.5 * math.erfc(-x / SQRT2))
    if x < 37:
        return math.log(0.5 * math.erfc(x / SQRT2))
    t = 1 / (x * x)
    s = 1 + t * (-1 + t * (3 + t * (-15 + t * (105 + t * (-945 + t * 10395)))))
    return -0.5 * x * x - math.log(x) - LOG_SQRT_2PI + math.log(s)


def _hazard(c):
    """phi(c) / Q(c)."""
    return math.exp(-0.5 * c * c - LOG_SQRT_2PI - log_q(c))


def log_integral(log_f, centre, width, panels=12, span=36.0):
    """log of the integral of exp(log_f) over centre +- span widths."""
    lo = centre - span * width
    h = 2 * span * width / panels
    terms = []
    for k in range(panels):
        a = lo + k * h
        for x, w in zip(NODES, WEIGHTS):
            terms.append(math.log(w * h / 2) + log_f(a + (x + 1) * h / 2))
    top = max(terms)
    return top + math.log(sum(math.exp(t - top) for t in terms))


def log_normal_orthant(lam, lim):
    same = all(l == lam[0] for l in lam) and all(a == lim[0] for a in lim)
    pairs = [(lam[0], lim[0])] if same else list(zip(lam, lim))
    mult = len(lam) if same else 1
    if all(l == 0 for l, _ in pairs):
        return mult * sum(log_q(a) for _, a in pairs)
    sig = [math.sqrt(1 - l * l) for l, _ in pairs]

    def log_f(w):
        s = -0.5 * w * w - LOG_SQRT_2PI
        for (l, a), g in zip(pairs, sig):
            s += mult * log_q((a - l * w) / g)
        return s

    def derivatives(w):
        d1, d2 = -w, -1.0
        for (l, a), g in zip(pairs, sig):
            c = (a - l * w) / g
            h = _hazard(c)
            d1 += mult * (l / g) * h
            d2 -= mult * (l / g) ** 2 * h * max(h - c, 0.0)  # h > c; rounding aside
        return d1, d2

    w0 = 0.0
    for _ in range(200):
        d1, d2 = derivatives(w0)
        step = -d1 / d2
        w0 += step
        if abs(step) < 1e-13 * (1 + abs(w0)):
            break
    width = 1 / math.sqrt(-derivatives(w0)[1])
    return log_integral(log_f, w0, width)


def log_t_orthant(lam, lim, nu):
    log_c = math.log(2) + (nu / 2) * math.log(nu / 2) - math.lgamma(nu / 2)

    def h(u):
        s = math.exp(u)
        return log_c + nu * u - nu * s * s / 2 + log_normal_orthant(lam, [a * s for a in lim])

    # Peak over u = log s (unimodal) by golden sections, then Newton-free
    # curvature from differences.
    lo, hi = -700.0, 5.0
    g = (math.sqrt(5) - 1) / 2
    x1, x2 = hi - g * (hi - lo), lo + g * (hi - lo)
    f1, f2 = h(x1), h(x2)
    while hi - lo > 1e-7:
        if f1 < f2:
            lo, x1, f1 = x1, x2, f2
            x2 = lo + g * (hi - lo)
            f2 = h(x2)
        else:
            hi, x2, f2 = x2, x1, f1
            x1 = hi - g * (hi - lo)
            f1 = h(x1)
    u0 = (lo + hi) / 2
    e = 1e-3
    curv = -(h(u0 + e) - 2 * h(u0) + h(u0 - e)) / (e * e)
    width = 1 / math.sqrt(curv) if curv > 0 else 1.0
    return log_integral(h, u0, width, panels=16, span=40.0)


def check():
    """Agreement with the mpmath integrals (run by hand)."""
    import one_factor_references as slow
    import mpmath as mp
    for lam, lim in (([0.5 ** 0.5] * 5, [4.40052] * 5), ([0.5 ** 0.5] * 2, [32.0068] * 2)):
        print(log_normal_orthant(lam, lim), slow.log_normal_orthant(lam, lim))
    mp.mp.dps = 20
    print(log_t_orthant([0.5 ** 0.5] * 2, [3.0, 3.0], 3) / math.log(10), "-1.99808188259575514")


if __name__ == "__main__":
    check()
