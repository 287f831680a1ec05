"""How often the error estimates of the closed forms and of the quantiles
cover the actual error, under each error rule, against mpmath references.

  python3 honesty.py            # tables for the README's figures

Closed forms: one- and two-variable normal and t tails with independent
values (erfc, the incomplete beta, and for two variables the orthant
P(X > 0, Y > 0) = 1/4 + asin(rho)/(2 pi) and the conditional formula at
30 digits). Quantiles: equicorrelated normal vectors, whose lower-tail
probability is the one-dimensional integral
  P(X_i <= q, all i) = int phi(w) Phi((q - sqrt(rho) w) / sqrt(1 - rho))^n dw,
solved for q at 30 digits; the quantile is run over many seeds and the
rows whose |q - q_true| exceeds the reported error are counted (a status 0
beyond its error is a wrong answer).
"""
import math
import os
import sys

import mpmath as mp

import ormid

mp.mp.dps = 30
INF = math.inf


def equicorrelated_lower(q, n, rho):
    q, rho = mp.mpf(q), mp.mpf(rho)
    f = lambda w: mp.npdf(w) * mp.ncdf((q - mp.sqrt(rho) * w) / mp.sqrt(1 - rho)) ** n
    return mp.quad(f, [-mp.inf, -10, -7.5, -5, -2.5, 0, 2.5, 5, mp.inf])


def equicorrelated_both(q, n, rho):
    q, rho = mp.mpf(q), mp.mpf(rho)
    s = mp.sqrt(1 - rho)
    f = lambda w: mp.npdf(w) * (mp.ncdf((q - mp.sqrt(rho) * w) / s)
                                - mp.ncdf((-q - mp.sqrt(rho) * w) / s)) ** n
    return mp.quad(f, [-mp.inf, -10, -7.5, -5, -2.5, 0, 2.5, 5, 7.5, 10, mp.inf])


def equicorrelated_quantile(p, n, rho, tail="lower"):
    probability = equicorrelated_lower if tail == "lower" else equicorrelated_both
    lo, hi = mp.mpf(-12 if tail == "lower" else 0), mp.mpf(8 if tail == "lower" else 12)
    for _ in range(64):  # bisection: P increases with q
        mid = (lo + hi) / 2
        if probability(mid, n, rho) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def equicorrelated_upper(h, n, rho):
    """P(X_i > h, all i) = int phi(w) Q((h - sqrt(rho) w) / sqrt(1 - rho))^n dw,
    integrated scaled to order 1 (quad's stopping rule is absolute)."""
    h, rho = mp.mpf(h), mp.mpf(rho)
    f = lambda w: mp.npdf(w) * (mp.erfc((h - mp.sqrt(rho) * w) / mp.sqrt(2 * (1 - rho))) / 2) ** n
    points = [-mp.inf] + [mp.mpf(k) for k in range(-10, 60, 2)] + [mp.inf]
    scale = max(f(p) for p in points[1:-1])
    return mp.quad(lambda w: f(w) / scale, points) * scale


def t_upper(x, nu):
    x, nu = mp.mpf(x), mp.mpf(nu)
    return mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + x * x), regularized=True) / 2


def bivariate_t_orthant(h, rho, nu):
    """P(X > h, Y > h) of the bivariate t by the committed 30-digit script."""
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "..", "tests", "tails", "reference"))
    import bivariate_values
    return bivariate_values.rectangle(h, INF, h, INF, rho, nu)


def tolerances_of(name):
    """(abseps, releps) written in a case's name, else the defaults."""
    abseps, releps = 1e-4, 0.0
    for part in name.split(", "):
        words = part.split()
        if words and words[0] == "abseps":
            abseps = float(words[1])
        if words and words[0] == "releps":
            releps = float(words[1])
    if "abseps 0" in name:
        abseps = 0.0
    return abseps, releps


class _Tolerances(dict):
    def get(self, name, default=None):
        return tolerances_of(name)


TOLERANCES = _Tolerances()


def closed_form_table():
    cases = [
        ("normal n=1 P(X > 10), abseps 0, releps 1e-3",
         lambda rule: ormid.mvn_cdf([INF], [10], abseps=0, releps=1e-3, seed=1, error_rule=rule),
         mp.erfc(10 / mp.sqrt(2)) / 2),
        ("t df 10 n=1 P(T > 100)",
         lambda rule: ormid.mvt_cdf([INF], [100], df=10, seed=1, error_rule=rule), t_upper(100, 10)),
        ("t df 10 n=1 P(T > 300)",
         lambda rule: ormid.mvt_cdf([INF], [300], df=10, seed=1, error_rule=rule), t_upper(300, 10)),
        ("t df 10 n=1 P(T > 300), abseps 0, releps 1e-6",
         lambda rule: ormid.mvt_cdf([INF], [300], df=10, abseps=0, releps=1e-6, seed=1,
                                    error_rule=rule), t_upper(300, 10)),
        ("t df 4 n=2 P(X>0,Y>0) rho .5, abseps 0, releps 1e-15",
         lambda rule: ormid.mvt_cdf([INF, INF], [0, 0], corr=0.5, df=4, abseps=0, releps=1e-15,
                                    seed=1, error_rule=rule),
         mp.mpf(1) / 4 + mp.asin(mp.mpf(1) / 2) / (2 * mp.pi)),
        ("t df 4 n=2 P(X>1e4,Y>1e4) rho .5, abseps 0, releps 1e-6",
         lambda rule: ormid.mvt_cdf([INF, INF], [1e4, 1e4], corr=0.5, df=4, abseps=0,
                                    releps=1e-6, seed=1, error_rule=rule),
         bivariate_t_orthant(1e4, 0.5, 4)),
        ("t df 4 n=2 P(X>1e5,Y>1e5) rho .5, abseps 0, releps 1e-6",
         lambda rule: ormid.mvt_cdf([INF, INF], [1e5, 1e5], corr=0.5, df=4, abseps=0,
                                    releps=1e-6, seed=1, error_rule=rule),
         bivariate_t_orthant(1e5, 0.5, 4)),
        ("normal n=3 P(X_i > 8) rho .5, abseps 0, releps 1e-3",
         lambda rule: ormid.mvn_cdf([INF] * 3, [8] * 3, corr=0.5, abseps=0, releps=1e-3,
                                    seed=2, error_rule=rule), equicorrelated_upper(8, 3, 0.5)),
        ("normal n=3 P(X_i > 12) rho .5, abseps 0, releps 1e-3",
         lambda rule: ormid.mvn_cdf([INF] * 3, [12] * 3, corr=0.5, abseps=0, releps=1e-3,
                                    seed=2, error_rule=rule), equicorrelated_upper(12, 3, 0.5)),
    ]
    print("%-52s %-8s %-12s %-10s %-6s %-10s %s" % ("case", "rule", "value", "error", "status",
                                                    "true", "verdict"))
    for name, run, true in cases:
        for rule in ("library", "honest"):
            r = run(rule)
            v, e, st = float(r.value), float(r.error), int(r.status)
            covered = abs(mp.mpf(v) - true) <= e
            tolerance = max(TOLERANCES.get(name, (1e-4, 0))[0],
                            TOLERANCES.get(name, (1e-4, 0))[1] * abs(v))
            verdict = "ok" if covered else ("WRONG (status 0)" if st == 0 else "misses, status 1")
            if st == 0 and e > tolerance:
                verdict += "; status 0 above the tolerance"
            print("%-52s %-8s %-12.5g %-10.3g %-6d %-10.5g %s" % (name, rule, v, e, st,
                                                                  float(true), verdict))


def quantile_table(seeds):
    n, rho = 3, 0.5
    corr = [[1 if i == j else rho for j in range(n)] for i in range(n)]
    settings = [(1e-6, dict()), (1e-3, dict()), (0.05, dict()),
                (1e-3, dict(abseps=0, releps=1e-3)), (0.05, dict(abseps=0, releps=1e-3)),
                (0.95, dict(tail="both")), (0.999, dict(tail="both")),
                (0.999, dict(tail="both", abseps=0, releps=1e-4))]
    print("\n%-32s %-8s %-8s %-8s %-9s %-9s" % ("quantile (n 3, rho 1/2)", "rule", "beyond",
                                              "status0", "worst x", "median err"))
    for p, options in settings:
        true = equicorrelated_quantile(p, n, rho, options.get("tail", "lower"))
        for rule in ("library", "honest"):
            beyond = beyond0 = 0
            worst = 0.0
            errors = []
            for seed in range(1, seeds + 1):
                r = ormid.mvn_quantile(p, corr=corr, seed=seed, error_rule=rule, **options)
                miss = abs(float(r.quantile) - float(true))
                errors.append(float(r.error))
                ratio = miss / float(r.error) if float(r.error) > 0 else math.inf
                worst = max(worst, ratio)
                if ratio > 1:
                    beyond += 1
                    beyond0 += int(r.status) == 0
            errors.sort()
            label = "p %g %s" % (p, " ".join("%s %s" % kv for kv in options.items()) or "defaults")
            print("%-32s %-8s %-8s %-8s %-9.3g %-9.3g" % (label, rule, "%d/%d" % (beyond, seeds),
                                                        beyond0, worst, errors[len(errors) // 2]))


if __name__ == "__main__":
    closed_form_table()
    quantile_table(int(sys.argv[1]) if len(sys.argv) > 1 else 100)
