#!/usr/bin/python3
"""Conditional moments of one-factor normal and t vectors given an orthant,
for the tests of the truncated sampler (mpmath, 20 digits).

X_i = l W + s E_i (s = sqrt(1 - l^2), l = sqrt(rho)): given W = w, X_1 is
normal with mean m = l w and sd s, independent of the others, and
  E[X_1 1{X_1 > a}]   = m Q(c) + s phi(c),
  E[X_1^2 1{X_1 > a}] = (m^2 + s^2) Q(c) + s phi(c) (m + a),   c = (a - m)/s,
so E[X_1^k | all X_i > a] is a one-dimensional integral over w divided by
P. For t, T = X / S with S = sqrt(chi^2_nu / nu): E[T_1^k 1_A] =
int f_S(v) v^-k E[X_1^k 1{X_i > a v}] dv. Writes sampler_references.inc:
n, nu, rho, a, P, E[X_1 | A], E[X_1^2 | A]."""
import mpmath as mp

mp.mp.dps = 20

CASES = [(5, 0, 0.5, 1.0), (3, 0, 0.5, 3.0), (3, 5, 0.5, 1.0), (1, 5, 0.0, 1.5), (4, 10, 0.3, 2.0)]


def normal_moments(n, rho, a):
    lam = mp.sqrt(rho)
    s = mp.sqrt(1 - rho)

    def parts(w):
        m = lam * w
        c = (a - m) / s
        q = mp.ncdf(-c)
        d = mp.npdf(c)
        rest = q ** (n - 1) * mp.npdf(w)
        return (q * rest, (m * q + s * d) * rest, ((m * m + s * s) * q + s * d * (m + a)) * rest)

    if rho == 0:
        return tuple(v / mp.npdf(0) for v in parts(mp.mpf(0)))  # no factor to integrate
    out = []
    for k in range(3):
        out.append(mp.quad(lambda w: parts(w)[k], [-mp.inf, -5, 0, 5, mp.inf]))
    return tuple(out)


def t_moments(n, nu, rho, a):
    nu = mp.mpf(nu)
    log_c = mp.log(2) + (nu / 2) * mp.log(nu / 2) - mp.loggamma(nu / 2)

    def f_s(v):
        return mp.exp(log_c + (nu - 1) * mp.log(v) - nu * v * v / 2)

    def at(v, k):
        return normal_moments(n, rho, a * v)[k] / v ** k * f_s(v)

    return tuple(mp.quad(lambda v: at(v, k), [0, 0.5, 1, 2, mp.inf]) for k in range(3))


def main():
    with open("sampler_references.inc", "w") as out:
        out.write("// n, nu, rho, a, P, E[X_1 | A], E[X_1^2 | A] (sampler_references.py)\n")
        for n, nu, rho, a in CASES:
            if nu == 0:
                p, m1, m2 = normal_moments(n, mp.mpf(rho), mp.mpf(a))
            else:
                p, m1, m2 = t_moments(n, nu, mp.mpf(rho), mp.mpf(a))
            out.write("{%d, %d, %r, %r, %s, %s, %s},\n" % (n, nu, rho, a, mp.nstr(p, 17),
                                                       mp.nstr(m1 / p, 17), mp.nstr(m2 / p, 17)))
            print(n, nu, rho, a, p, m1 / p, m2 / p, flush=True)


if __name__ == "__main__":
    main()
