"""The example that draws a plot, and every docstring example."""
import doctest
import importlib
import os
import subprocess
import sys

import pytest

import ormid

PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(ormid.__file__)))
EXAMPLE = os.path.join(PACKAGE_PARENT, "examples", "bivariate_correlation.py")
MODULES = ["ormid", "ormid._cdf", "ormid._quantile", "ormid._bivariate", "ormid._quadrature",
           "ormid._sobol", "ormid.dask", "ormid._frozen", "ormid._comparisons",
           "ormid._logcdf"]


def test_the_plot_example_writes_a_png(output_dir):
    output = os.path.join(output_dir, "bivariate_correlation.png")
    if os.path.exists(output):
        os.remove(output)
    env = dict(os.environ, PYTHONPATH=PACKAGE_PARENT, MPLBACKEND="Agg")
    done = subprocess.run([sys.executable, EXAMPLE, output], env=env, capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    with open(output, "rb") as image:
        assert image.read(8) == b"\x89PNG\r\n\x1a\n"
    assert os.path.getsize(output) > 10000


@pytest.mark.parametrize("name", MODULES)
def test_docstring_examples_run(name):
    if name == "ormid.dask":
        pytest.importorskip("dask.array")
    failures, tried = doctest.testmod(importlib.import_module(name), verbose=False,
                                      optionflags=doctest.ELLIPSIS)
    assert failures == 0
    assert tried > 0
