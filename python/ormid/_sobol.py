"""Sobol quasi-random points in up to six dimensions."""
import threading

import numpy as np

from . import _arguments, _native

# Points of the sequence: indices 1 .. 2^30 - 1.
LAST_INDEX = 2**30 - 1


class Sobol:
    """A Sobol sequence generator of dimension 1 to 6.

    Points are handed out in order from index 1, the first being
    (0.5, ..., 0.5); ``skip_to(k)`` jumps directly so that the next point
    is point k + 1. Generators are independent: several may run in
    parallel threads (one generator is guarded for use from several).

    Parameters
    ----------
    dim : int
        Dimension, 1 to 6.

    Examples
    --------
    >>> import ormid
    >>> generator = ormid.Sobol(2)
    >>> generator.next().tolist(), generator.next(2).tolist()
    ([0.5, 0.5], [[0.25, 0.75], [0.75, 0.25]])
    >>> generator.index
    3
    """

    def __init__(self, dim):
        self.dim = _arguments.count(dim, "dim", 1, 6)
        code = _native.ctypes.c_int(0)
        self._handle = _native.sobol_create(self.dim, _native.ctypes.byref(code))
        if not self._handle:
            raise MemoryError("ormid: cannot create a Sobol generator: %s"
                              % _native.strerror(code.value))
        self._lock = threading.Lock()
        self._index = 0

    @property
    def index(self):
        """The index of the last point handed out (0 before the first)."""
        return self._index

    def next(self, count=None, *, out=None):
        """The next point, shape (dim,), or the next ``count`` points,
        shape (count, dim). ``out``: a C-contiguous float64 array of shape
        (count, dim) to write them into (count may then be left out), so
        that a loop over blocks of points allocates nothing; it is
        returned."""
        if out is not None:
            out = _output(out, count, self.dim)
            count = out.shape[0]
        many = count is not None
        count = _arguments.count(count if many else 1, "count", 0)
        with self._lock:
            self._check_open()
            if count > LAST_INDEX - self._index:
                raise ValueError("count: %d more points pass the end of the sequence "
                                 "(%d points, %d handed out)" % (count, LAST_INDEX, self._index))
            points = np.empty((count, self.dim)) if out is None else out
            written = _native.ctypes.c_size_t(0)
            code = _native.sobol_fill(self._handle, count, points.ctypes.data,
                                      _native.ctypes.byref(written))
            if code != _native.OK:  # cannot happen after the check above
                raise RuntimeError("ormid: " + _native.strerror(code))
            self._index += count
        return points if many else points[0]

    def skip_to(self, index):
        """Positions the generator so that the next point is point index + 1
        (0 restarts the sequence)."""
        index = _arguments.count(index, "index", 0, LAST_INDEX)
        with self._lock:
            self._check_open()
            code = _native.sobol_skip(self._handle, index)
            if code != _native.OK:
                raise ValueError("index: " + _native.strerror(code))
            self._index = index

    def __iter__(self):
        return self

    def __next__(self):
        if self._index >= LAST_INDEX:
            raise StopIteration
        return self.next()

    def close(self):
        """Frees the generator (also done when it is garbage collected)."""
        with self._lock:
            handle, self._handle = self._handle, None
        if handle:
            _native.sobol_free(handle)

    def _check_open(self):
        if not self._handle:
            raise ValueError("the Sobol generator is closed")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None):
            _native.sobol_free(self._handle)

    def __repr__(self):
        return "Sobol(dim=%d, index=%d)" % (self.dim, self._index)


def _output(out, count, dim):
    if not isinstance(out, np.ndarray):
        raise TypeError("out must be a numpy array, not %s" % type(out).__name__)
    if out.dtype != np.float64 or out.ndim != 2 or out.shape[1] != dim:
        raise ValueError("out must be a float64 array of shape (count, %d), not %s of shape %s"
                         % (dim, out.dtype, out.shape))
    if not (out.flags.c_contiguous and out.flags.writeable):
        raise ValueError("out must be C-contiguous and writeable")
    if count is not None and _arguments.count(count, "count", 0) != out.shape[0]:
        raise ValueError("count %d does not match out's %d rows" % (count, out.shape[0]))
    return out


def sobol(dim, count=None, skip=0, *, out=None):
    """The ``count`` Sobol points after the first ``skip`` points.

    Parameters
    ----------
    dim : int
        Dimension, 1 to 6.
    count : int
        Number of points.
    skip : int, optional
        Points of the sequence passed over first (directly, not one by one).
    out : ndarray, shape (count, dim), optional
        C-contiguous float64 array that receives the points (``count`` may
        then be left out); returned. Saves the allocation of the output.

    Returns
    -------
    ndarray, shape (count, dim)

    Examples
    --------
    >>> import ormid
    >>> ormid.sobol(2, 3).tolist()
    [[0.5, 0.5], [0.25, 0.75], [0.75, 0.25]]
    >>> ormid.sobol(2, 1, skip=2).tolist()
    [[0.75, 0.25]]
    """
    with Sobol(dim) as generator:
        generator.skip_to(_arguments.count(skip, "skip", 0, LAST_INDEX))
        if out is None and count is None:
            raise TypeError("sobol needs count (or out)")
        return generator.next(count, out=out)
