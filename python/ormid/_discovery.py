"""Where libormid comes from.

The library is looked for in this order, and the first place that holds it
is used (a place that is named but fails to load is an error, never a
silent fall-through to the next):

1. the environment variable ``ORMID_LIBRARY``: the library file, or the
   folder that holds it;
2. the library installed beside this package (``cmake --install`` writes
   the package's ``_installed.py`` with the library's place relative to the
   package, so an installed tree can be moved as a whole);
3. the build tree of a source checkout (``build/`` next to ``python/``);
4. the system's dynamic loader (``libormid.so`` on its search path).
"""
import ctypes
import os

FILE_NAME = "libormid.so"
ENVIRONMENT_VARIABLE = "ORMID_LIBRARY"

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))
# Folders of a build tree, relative to the checkout, where CMake puts the
# library (the library's own folder first).
_BUILD_TREE_FOLDERS = ("build/api",)


def _from_environment():
    given = os.environ.get(ENVIRONMENT_VARIABLE)
    if not given:
        return None
    path = os.path.join(given, FILE_NAME) if os.path.isdir(given) else given
    return "environment variable " + ENVIRONMENT_VARIABLE, path


def _installed():
    try:
        from ._installed import LIBRARY_RELATIVE_TO_PACKAGE
    except ImportError:
        return None
    path = os.path.normpath(os.path.join(_PACKAGE_DIR, LIBRARY_RELATIVE_TO_PACKAGE))
    return "installed beside the package", path


def _build_tree():
    checkout = os.path.dirname(os.path.dirname(_PACKAGE_DIR))
    if not os.path.isfile(os.path.join(checkout, "CMakeLists.txt")):
        return None
    for folder in _BUILD_TREE_FOLDERS:
        path = os.path.join(checkout, folder, FILE_NAME)
        if os.path.isfile(path):
            return "build tree", path
    return None


def locate():
    """(source, path) of the library to load; path is a bare file name when
    only the system loader is left to find it."""
    for finder in (_from_environment, _installed, _build_tree):
        found = finder()
        if found is not None:
            return found
    return "system loader", FILE_NAME


def load():
    """Loads the library; returns (handle, path, source).

    Loaded with RTLD_LOCAL so that it can live beside the five host
    libraries in one process.
    """
    source, path = locate()
    try:
        handle = ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
    except OSError as failure:
        raise ImportError(
            "ormid: cannot load %s (%s): %s. Build it with CMake, install it with "
            "`cmake --install build`, or set %s to the library file."
            % (path, source, failure, ENVIRONMENT_VARIABLE)) from failure
    if os.sep not in path:
        path = _loaded_path() or path
    return handle, path, source


def _loaded_path():
    """The file the dynamic loader chose for a bare file name."""
    try:
        with open("/proc/self/maps") as maps:
            for line in maps:
                if line.rstrip().endswith("/" + FILE_NAME):
                    return line.split(None, 5)[5].strip()
    except OSError:
        pass
    return None
