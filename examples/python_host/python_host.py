#!/usr/bin/env python3
"""A Python host: loads the libraries with ctypes (standard library only),
looks their exports up by symbol name and calls them by the host
convention: every argument by address, every value a double. Prints one
"name = value" line per result.

usage: python_host.py [FOLDERS]   (default: $ORMID_LIB_DIR)
FOLDERS: the library folder, or several separated by colons.
"""
import ctypes
import os
import sys


def open_library(folders, file_name):
    """The library file_name from the first folder that holds it."""
    for folder in folders:
        path = os.path.join(folder, file_name)
        if os.path.exists(path):
            return ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
    sys.exit("cannot load %s from %s" % (file_name, ":".join(folders)))


def doubles(*values):
    """A C array of doubles holding values."""
    return (ctypes.c_double * len(values))(*values)


def call(function, *arguments):
    """Calls an export with every argument by address: numbers become
    one-element double arrays, arrays are passed as they are."""
    addresses = [a if isinstance(a, ctypes.Array) else doubles(a) for a in arguments]
    function(*addresses)
    return addresses


def main():
    given = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("ORMID_LIB_DIR")
    if not given:
        sys.exit("usage: python_host.py LIBRARY_FOLDER (or set ORMID_LIB_DIR)")
    folders = given.split(":")
    mvt = open_library(folders, "libormid-mvt.so")
    mvt1 = open_library(folders, "libormid-mvt1.so")
    quad = open_library(folders, "libormid-quad.so")
    sobol = open_library(folders, "libormid-sobol.so")

    # Bivariate orthants at r = 0.5: 1/3, normal (nu = 0) and t with nu = 3.
    # Arguments: nrow, nu, lower1, upper1, lower2, upper2, infi1, infi2, corr, value.
    for key, nu in (("bvn_orthant", 0), ("bvt_orthant", 3)):
        out = call(mvt.dllmvbvt, 1, nu, 0, 0, 0, 0, 0, 0, 0.5, 0)
        print("%s = %r" % (key, out[9][0]))

    # Trivariate orthant with correlations 0.5: 1/4. Outputs: errest, value, status.
    zeros = lambda: doubles(0, 0, 0)
    out = call(mvt.dllqrsvnmvt, 1, 3, 0, zeros(), zeros(), zeros(), doubles(0.5, 0.5, 0.5),
               zeros(), 100000, 1e-4, 0, 0, 0, 0)
    print("mvn_orthant = %r\nmvn_orthant_status = %r" % (out[12][0], out[13][0]))
    # libormid-mvt1 names its batch functions with a leading underscore.
    sadmvt = getattr(mvt1, "_dllsadmvt")
    out = call(sadmvt, 1, 3, 5, zeros(), zeros(), zeros(), doubles(0.5, 0.5, 0.5),
               100000, 1e-4, 0, 0, 0, 0)
    print("mvt_orthant = %r\nmvt_orthant_status = %r" % (out[11][0], out[12][0]))
    # One variable: P(T <= 1) with 3 degrees of freedom.
    out = call(mvt.dllkromvt, 1, 1, 3, 0, 1, 0, 0, 100000, 1e-4, 0, 0, 0, 0)
    print("t3_at_1 = %r" % out[11][0])

    # Two-point rules: uniform density on (0, 1) and e^(-x^2) / sqrt(pi).
    x, w = doubles(0, 0), doubles(0, 0)
    call(quad.dllJacobi, 2, 0, 0, x, w)
    print("jacobi_x1 = %r\njacobi_x2 = %r\njacobi_w1 = %r\njacobi_w2 = %r" % (x[0], x[1], w[0], w[1]))
    call(quad.dllHermite, 2, 0, x, w)
    print("hermite_x2 = %r\nhermite_w2 = %r" % (x[1], w[1]))

    # Sobol: start, then the first point in two dimensions.
    point = doubles(0, 0)
    call(sobol.dllsobol, -1, point)
    call(sobol.dllsobol, 2, point)
    print("sobol1_x1 = %r\nsobol1_x2 = %r" % (point[0], point[1]))


if __name__ == "__main__":
    main()
