#!/usr/bin/python3
"""Log-probabilities of one-factor normal and t rectangles, for the tests.

X_i = l_i W + sqrt(1 - l_i^2) E_i with W, E_i independent standard normals
has correlations l_i l_j; given W the coordinates are independent, so

  P(X_i > a_i, all i) = int phi(w) prod_i Q((a_i - l_i w) / sqrt(1 - l_i^2)) dw,

Q the upper normal tail. For Student t with nu degrees of freedom,
T = X / S with S = sqrt(chi^2_nu / nu), P(T_i > a_i) = int f_S(s) P(X_i > a_i s) ds.
The normal values are computed with mpmath at 30 digits, integrating over
the region around the peak of the integrand, so they hold their relative
accuracy at 1e-300 and below; the t values (a two-dimensional integral) in
double precision by one_factor_t_fast.py, which agrees with the 30-digit
integrals to about 1e-15 (its check()). The limit a is found by a few secant
steps on log P so that P lands near each target. Pattern 0: l_i = sqrt(rho),
a_i = a. Pattern 1: l_i and a_i vary with i (see loadings / limits below,
which the C++ tests repeat). "one_factor_references.py normal" writes
one_factor_normal.inc, "... t" one_factor_t.inc, "... bench" the
benchmark's problems, one_factor_bench.inc.
"""
import sys

import mpmath as mp

import one_factor_t_fast

mp.mp.dps = 30

NORMAL = [(n, rho, pat) for n in (2, 5, 10, 20, 50, 100) for rho, pat in ((0.5, 0),)] + [
    (3, 0.0, 0), (10, 0.0, 0), (10, 0.9, 0), (20, 0.1, 0), (10, 0.5, 1), (30, 0.5, 1), (100, 0.3, 1)]
T = [(n, nu, 0.5, 0) for n in (2, 5, 10, 20, 50) for nu in (3, 10, 100)] + [(10, 5, 0.5, 1), (3, 3, 0.0, 0),
                                                                          (5, 2.5, 0.5, 0), (20, 4.5, 0.5, 1)]
NORMAL_TARGETS = [-3, -10, -20, -50, -100, -300]
T_TARGETS = [-3, -10, -20, -50, -100, -300]


def loadings(n, rho, pattern):
    if pattern == 0:
        return [rho ** 0.5] * n
    return [min(0.95, rho ** 0.5 * (0.6 + 0.8 * ((i * 7) % 11) / 10.0)) for i in range(n)]


def limits(n, a, pattern):
    if pattern == 0:
        return [a] * n
    return [a * (0.8 + 0.4 * ((i * 3) % 5) / 4.0) for i in range(n)]


def log_q(x):
    return mp.log(mp.ncdf(-x))


def log_normal_orthant(lam, lim):
    lam = [mp.mpf(v) for v in lam]
    lim = [mp.mpf(v) for v in lim]
    if all(l == 0 for l in lam):
        return sum(log_q(a) for a in lim)
    # Equal loadings and limits: one tail, n times.
    same = all(l == lam[0] for l in lam) and all(a == lim[0] for a in lim)
    pairs = [(lam[0], lim[0])] if same else list(zip(lam, lim))
    mult = len(lam) if same else 1
    sig = [mp.sqrt(1 - l * l) for l, _ in pairs]

    def log_f(w):
        s = -w * w / 2 - mp.log(2 * mp.pi) / 2
        for (l, a), g in zip(pairs, sig):
            s += mult * log_q((a - l * w) / g)
        return s

    def derivatives(w):
        # d/dw log Q(c) = (l/g) h(c), h = phi/Q; d2 = -(l/g)^2 h (h - c).
        d1, d2 = -w, mp.mpf(-1)
        for (l, a), g in zip(pairs, sig):
            c = (a - l * w) / g
            h = mp.npdf(c) / mp.ncdf(-c)
            d1 += mult * (l / g) * h
            d2 -= mult * (l / g) ** 2 * h * (h - c)
        return d1, d2

    # Peak of the concave log integrand by Newton steps.
    w0 = mp.mpf(0)
    for _ in range(100):
        d1, d2 = derivatives(w0)
        step = -d1 / d2
        w0 += step
        if abs(step) < mp.mpf(10) ** (-12) * (1 + abs(w0)):
            break
    top = log_f(w0)
    width = 1 / mp.sqrt(-derivatives(w0)[1])
    pts = [w0 + k * width for k in (-40, -12, -4, 0, 4, 12, 40)]
    val = mp.quad(lambda w: mp.exp(log_f(w) - top), pts)
    return top + mp.log(val)


def log_t_orthant(lam, lim, nu):
    nu = mp.mpf(nu)
    log_c = mp.log(2) + (nu / 2) * mp.log(nu / 2) - mp.loggamma(nu / 2)

    # Over u = log s: the density of S times the normal orthant at a s,
    # times the Jacobian s.
    def h(u):
        s = mp.exp(u)
        return log_c + nu * u - nu * s * s / 2 + log_normal_orthant(lam, [a * s for a in lim])

    # Peak by golden-section search (h is unimodal), then integrate.
    lo, hi = mp.mpf(-60), mp.mpf(4)
    g = (mp.sqrt(5) - 1) / 2
    x1, x2 = hi - g * (hi - lo), lo + g * (hi - lo)
    f1, f2 = h(x1), h(x2)
    for _ in range(45):
        if f1 < f2:
            lo, x1, f1 = x1, x2, f2
            x2 = lo + g * (hi - lo)
            f2 = h(x2)
        else:
            hi, x2, f2 = x2, x1, f1
            x1 = hi - g * (hi - lo)
            f1 = h(x1)
    u0 = (lo + hi) / 2
    top = h(u0)
    eps = mp.mpf(10) ** -4
    curv = -(h(u0 + eps) - 2 * top + h(u0 - eps)) / eps ** 2
    width = 1 / mp.sqrt(curv) if curv > 0 else mp.mpf(1)
    pts = [u0 + k * width for k in (-30, -10, -3, 0, 3, 10, 30)]
    val = mp.quad(lambda u: mp.exp(h(u) - top), pts)
    return top + mp.log(val)


def solve_limit(logp, target_log10, a0, a1):
    """Secant steps on log10 P(a) = target."""
    t = target_log10 * mp.log(10)
    f0, f1 = logp(a0) - t, logp(a1) - t
    for _ in range(6):
        if abs(f1) < mp.log(10) * 0.05 or f1 == f0:
            break
        a2 = a1 - f1 * (a1 - a0) / (f1 - f0)
        a0, f0 = a1, f1
        a1 = a2
        f1 = logp(a1) - t
    return float(a1)


# The benchmark's problems: equicorrelated orthants at P near 1e-5, 1e-10
# and 1e-20 for n = 5, 20, 50, normal and t with 10 degrees of freedom.
BENCH = [(n, nu) for nu in (0, 10) for n in (5, 20, 50)]
BENCH_TARGETS = [-5, -10, -20]


def main(part):
    rows = []
    for n, nu in BENCH if part == "bench" else []:
        lam = loadings(n, 0.5, 0)
        for tgt in BENCH_TARGETS:
            if nu == 0:
                lp = lambda a: log_normal_orthant(lam, limits(n, a, 0))
                g = float(mp.sqrt(-2 * tgt * mp.log(10) / (1 + (n - 1) * 0.5)))
                a = solve_limit(lp, tgt, mp.mpf(g), mp.mpf(g) * mp.mpf('1.05'))
            else:
                lp = lambda a: mp.mpf(one_factor_t_fast.log_t_orthant(lam, limits(n, float(a), 0),
                                                                      nu))
                g = 10 ** (-tgt / nu) if tgt < -3 else 3.0
                a = mp.exp(solve_limit(lambda x: lp(mp.exp(x)), tgt, mp.log(g),
                                       mp.log(g) + mp.mpf('0.2')))
            a = float(f"{float(a):.6g}")
            rows.append((n, nu, 0.5, 0, a, lp(a)))
            print(rows[-1][:5], float(rows[-1][5] / mp.log(10)), flush=True)
    for n, rho, pat in NORMAL if part == "normal" else []:
        lam = loadings(n, rho, pat)
        for tgt in NORMAL_TARGETS:
            lp = lambda a: log_normal_orthant(lam, limits(n, a, pat))
            g = float(mp.sqrt(-2 * tgt * mp.log(10) / n)) if rho == 0 else float(mp.sqrt(-2 * tgt * mp.log(10) / (1 + (n - 1) * rho)))
            a = solve_limit(lp, tgt, mp.mpf(g), mp.mpf(g) * mp.mpf('1.05'))
            a = float(f"{a:.6g}")
            rows.append((n, 0, rho, pat, a, lp(a)))
            print(rows[-1][:5], float(rows[-1][5] / mp.log(10)), flush=True)
    # "t K M": every M-th configuration from K, for running in parallel.
    k, m = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (0, 1)
    for n, nu, rho, pat in T[k::m] if part == "t" else []:
        lam = loadings(n, rho, pat)
        for tgt in T_TARGETS:
            lp = lambda a: mp.mpf(one_factor_t_fast.log_t_orthant(lam, limits(n, float(a), pat),
                                                                  nu))
            # P ~ C a^-nu in the far tail: a first guess from there.
            g = 10 ** (-tgt / nu) if tgt < -3 else 3.0
            a = solve_limit(lambda x: lp(mp.exp(x)), tgt, mp.log(g), mp.log(g) + mp.mpf('0.2'))
            a = float(f"{float(mp.exp(a)):.6g}")
            rows.append((n, nu, rho, pat, a, lp(a)))
            print(rows[-1][:5], float(rows[-1][5] / mp.log(10)), flush=True)
    name = "one_factor_%s.inc" % part if part != "t" or m == 1 else \
        "one_factor_t_%d_of_%d.inc" % (k, m)
    with open(name, "w") as out:
        if k == 0:
            out.write("// n, nu, rho, pattern, a, log P (one_factor_references.py)\n")
        for n, nu, rho, pat, a, lp in rows:
            out.write(f"{{{n}, {nu}, {rho!r}, {pat}, {a!r}, {mp.nstr(lp, 17)}}},\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "normal")
