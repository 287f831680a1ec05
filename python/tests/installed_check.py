"""Run by install_test.sh with the installed package on the path: checks
that it loaded the library beside it and that it computes.
usage: installed_check.py EXPECTED_LIBRARY_PATH"""
import os
import sys

import ormid

expected = os.path.realpath(sys.argv[1])
if os.path.realpath(ormid.library_path) != expected:
    sys.exit("FAILED: loaded %s (%s), expected %s"
             % (ormid.library_path, ormid.library_source, expected))
if not os.path.realpath(ormid.__file__).startswith(os.path.dirname(os.path.dirname(expected))):
    sys.exit("FAILED: imported the package from %s" % ormid.__file__)
# Trivariate orthant with correlations 1/2: 1/4.
value = float(ormid.mvn_cdf([0, 0, 0], corr=0.5, abseps=1e-6, seed=1))
if abs(value - 0.25) > 1e-6:
    sys.exit("FAILED: orthant probability %r" % value)
print("installed package at %s uses %s (%s)"
      % (os.path.dirname(ormid.__file__), ormid.library_path, ormid.library_source))
