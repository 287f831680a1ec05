"""Which library the package loads, and that it leaves the five host
libraries alone."""
import json
import os
import subprocess
import sys

import pytest

import ormid

PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(ormid.__file__)))


def run_python(code, *arguments, **environment):
    env = dict(os.environ, PYTHONPATH=PACKAGE_PARENT, **environment)
    return subprocess.run([sys.executable, "-c", code, *arguments], env=env,
                          capture_output=True, text=True)


def test_the_loaded_library_is_reported():
    assert os.path.isfile(ormid.library_path)
    assert os.path.basename(ormid.library_path) == "libormid.so"
    if os.environ.get("ORMID_LIBRARY"):
        assert ormid.library_source == "environment variable ORMID_LIBRARY"
    assert ormid.library_version.count(".") == 2


def test_the_environment_variable_may_name_the_folder():
    folder = os.path.dirname(ormid.library_path)
    done = run_python("import ormid; print(ormid.library_path)", ORMID_LIBRARY=folder)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == os.path.join(folder, "libormid.so")


def test_a_library_that_cannot_be_loaded_is_an_import_error_naming_it():
    done = run_python("import ormid", ORMID_LIBRARY="/nonexistent/libormid.so")
    assert done.returncode != 0
    assert "ImportError: ormid: cannot load /nonexistent/libormid.so" in done.stderr
    assert "ORMID_LIBRARY" in done.stderr


# In one process: the first call of a host library, with or without the
# package imported and used beforehand.
HOST_BESIDE_PACKAGE = r"""
import ctypes, json, os, sys
use_package = sys.argv[2] == "1"
lib = ctypes.CDLL(os.path.join(sys.argv[1], "libormid-mvt.so"), mode=os.RTLD_GLOBAL)
if use_package:
    import numpy as np, ormid
    ormid.mvn_cdf(np.zeros((50, 3)), corr=0.5, seed=3)
    ormid.mvt_cdf(np.zeros((20, 3)), corr=0.5, df=4, method="crude", seed=3)
    ormid.sobol(3, 10)
d = lambda *v: (ctypes.c_double * len(v))(*v)
err, val, st = d(0), d(0), d(0)
lib.dllqrsvnmvt(d(1), d(3), d(0), d(0, 0, 0), d(0, 0, 0), d(0, 0, 0), d(0.5, 0.5, 0.5),
                d(0, 0, 0), d(20000), d(1e-6), d(0), err, val, st)
maps = open("/proc/self/maps").read()
loaded = sorted({line.split("/")[-1] for line in maps.splitlines() if "libormid" in line})
print(json.dumps({"value": val[0].hex(), "loaded": loaded}))
"""


def test_the_package_uses_only_libormid_and_leaves_a_host_library_untouched():
    folder = os.environ.get("ORMID_LIBRARY_DIRS")
    if not folder:
        pytest.skip("ORMID_LIBRARY_DIRS (the folder of libormid-mvt.so) not set")
    alone, beside = (json.loads(run_python(HOST_BESIDE_PACKAGE, folder, flag).stdout)
                     for flag in ("0", "1"))
    assert beside["value"] == alone["value"]
    assert alone["loaded"] == ["libormid-mvt.so"]
    assert beside["loaded"] == ["libormid-mvt.so", "libormid.so"]
