#!/usr/bin/python3
"""log Phi(x), log(Phi(b) - Phi(a)) and the inverse of log Phi at 40 digits
with mpmath, for the tests of the tilted method's log-space normal
functions. Writes log_normal_references.inc."""
import mpmath as mp

mp.mp.dps = 40

CDF_POINTS = ["-1e5", "-1000", "-200", "-40", "-37.5", "-37", "-36.9", "-20", "-8", "-5",
              "-1", "0", "0.5", "3", "5", "5.5", "10", "30"]
INTERVALS = [("-40", "-39.9"), ("30", "31"), ("-1e-9", "1e-9"), ("5", "inf"), ("-inf", "-30"),
             ("-2", "3"), ("10", "10.00000001"), ("-300", "-299"), ("-0.5", "40"),
             ("-inf", "inf"), ("1e3", "1.001e3"), ("2", "2.5"), ("-6", "-5.999")]
INVERSE_LOGS = ["-1e5", "-3000", "-700", "-689", "-100", "-10", "-0.6931", "-1e-3", "-1e-12"]


def log_phi(x):
    # log1p keeps the digits of a value near 1.
    return mp.log1p(-mp.ncdf(-x)) if x > 0 else mp.log(mp.ncdf(x))


def log_interval(a, b):
    # From the side away from the centre.
    if a + b > 0:
        a, b = -b, -a
    if b <= 0:
        return mp.log(mp.ncdf(b) - mp.ncdf(a))
    return mp.log1p(-(mp.ncdf(a) + mp.ncdf(-b)))


def inverse(lp):
    # Bisection on the increasing log Phi, then Newton steps.
    lo, hi = mp.mpf(-460), mp.mpf(40)
    for _ in range(80):
        mid = (lo + hi) / 2
        if mp.log(mp.ncdf(mid)) < lp:
            lo = mid
        else:
            hi = mid
    x = (lo + hi) / 2
    for _ in range(8):
        x -= (mp.log(mp.ncdf(x)) - lp) / (mp.npdf(x) / mp.ncdf(x))
    return x


def main():
    with open("log_normal_references.inc", "w") as out:
        out.write("// log_normal_references.py: x, log Phi(x)\n#define CDF_CASES \\\n")
        for x in CDF_POINTS:
            out.write(f"  {{{x}, {mp.nstr(log_phi(mp.mpf(x)), 20)}}}, \\\n")
        out.write("\n// a, b, log(Phi(b) - Phi(a))\n#define INTERVAL_CASES \\\n")
        for a, b in INTERVALS:
            fa, fb = mp.mpf(a), mp.mpf(b)
            va = "-HUGE_VAL" if a == "-inf" else a
            vb = "HUGE_VAL" if b == "inf" else b
            out.write(f"  {{{va}, {vb}, {mp.nstr(log_interval(fa, fb), 20)}}}, \\\n")
        out.write("\n// lp, x with log Phi(x) = lp\n#define INVERSE_CASES \\\n")
        for lp in INVERSE_LOGS:
            out.write(f"  {{{lp}, {mp.nstr(inverse(mp.mpf(lp)), 20)}}}, \\\n")
        out.write("\n")


if __name__ == "__main__":
    main()
