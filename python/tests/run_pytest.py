"""Runs one file of the package's tests with pytest, for CTest.

Exits with 77 (CTest's skip) when the interpreter lacks pytest or numpy,
saying what is missing, instead of reporting a failure of the package.
usage: run_pytest.py TEST_FILE
"""
import sys


def main():
    try:
        import numpy  # noqa: F401
        import pytest
    except ImportError as missing:
        print("skipped: %s lacks %s (install python3-pytest and python3-numpy)"
              % (sys.executable, missing.name))
        return 77
    return pytest.main([sys.argv[1], "-q", "-p", "no:cacheprovider"])


# Guarded: worker processes started by the spawn method (the Dask tests'
# cluster) import this file again and must not run the tests themselves.
if __name__ == "__main__":
    sys.exit(main())
