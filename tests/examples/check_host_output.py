#!/usr/bin/env python3
"""Runs a host example and checks every "name = value" line it prints
against values known in closed form.

usage: check_host_output.py COMMAND [ARGS...]
Exit status 0 when every value is right, 1 otherwise, and 77 (a skipped
test) when the command's program is not installed.
"""
import math
import shutil
import subprocess
import sys

SQRT3 = math.sqrt(3.0)
# name: (known value, allowed difference)
KNOWN = {
    # P(X1 <= 0, X2 <= 0) = 1/4 + asin(r) / (2 pi), normal and every t.
    "bvn_orthant": (1.0 / 3, 1e-14),
    "bvt_orthant": (1.0 / 3, 1e-14),
    # Three variables, correlations 0.5: 1/8 + 3 asin(1/2) / (4 pi) = 1/4,
    # estimated to an absolute tolerance of 1e-4.
    "mvn_orthant": (0.25, 5e-4),
    "mvn_orthant_status": (0, 0),
    "mvt_orthant": (0.25, 5e-4),
    "mvt_orthant_status": (0, 0),
    # Student t with 3 degrees of freedom: P(T <= 1) = 2/3 + sqrt(3) / (4 pi).
    "t3_at_1": (2.0 / 3 + SQRT3 / (4 * math.pi), 1e-12),
    # Two-point Gauss-Legendre rule on (0, 1).
    "jacobi_x1": (0.5 - 0.5 / SQRT3, 1e-14),
    "jacobi_x2": (0.5 + 0.5 / SQRT3, 1e-14),
    "jacobi_w1": (0.5, 1e-14),
    "jacobi_w2": (0.5, 1e-14),
    # Two-point Gauss-Hermite rule of e^(-x^2) / sqrt(pi).
    "hermite_x2": (1 / math.sqrt(2.0), 1e-14),
    "hermite_w2": (0.5, 1e-14),
    # The first Sobol point.
    "sobol1_x1": (0.5, 0),
    "sobol1_x2": (0.5, 0),
}


def main():
    command = sys.argv[1:]
    if shutil.which(command[0]) is None:
        print("SKIPPED: %s is not installed" % command[0])
        return 77
    run = subprocess.run(command, capture_output=True, text=True)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        print("FAILED: %s exited with status %d" % (command[0], run.returncode))
        return 1
    seen = {}
    for line in run.stdout.splitlines():
        name, _, value = line.partition(" = ")
        seen[name.strip()] = float(value)
    failures = 0
    for name, (known, allowed) in KNOWN.items():
        if name not in seen:
            print("FAILED: %s missing" % name)
            failures += 1
        elif not abs(seen[name] - known) <= allowed:
            print("FAILED: %s = %r, expected %r within %g" % (name, seen[name], known, allowed))
            failures += 1
    for name in seen:
        if name not in KNOWN:
            print("FAILED: unexpected %s" % name)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
