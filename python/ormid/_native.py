"""The library's C interface (ormid/ormid.h) declared for ctypes.

Only declarations live here: the structs, the function signatures, the
codes, and a pool of contexts. Structs are filled by the library's own
*_init functions, so their defaults are the library's.
"""
import collections
import contextlib
import ctypes
import threading
from ctypes import (POINTER, Structure, c_char_p, c_double, c_int, c_int64, c_size_t,
                    c_uint64, c_void_p)

from . import _discovery

library, library_path, library_source = _discovery.load()

# Error codes.
OK = 0
ERR_NO_MEMORY = 3
ERR_METHOD = 4
ERR_DIMENSION = 5
ERR_DEGREES_OF_FREEDOM = 6
ERR_NAN_LIMIT = 7
ERR_MEAN = 8
ERR_MATRIX_NOT_FINITE = 9
ERR_ZERO_VARIANCE = 10
ERR_NOT_SYMMETRIC = 11
ERR_NOT_PSD = 12
ERR_CORRELATION = 13
ERR_NONCENTRALITY = 14
ERR_OPTIONS = 15
ERR_CANCELLED = 17
ERR_PROBABILITY = 19
ERR_TAIL = 20
ERR_NO_ROOT = 21
ERR_RULE_PARAMETER = 23
ERR_RULE_SIZE = 24
ERR_SOBOL_DIMENSION = 25
ERR_SOBOL_EXHAUSTED = 26
ERR_STANDARD_DEVIATION = 27
ERR_POINT = 28
ERR_BUDGET = 29

STATUS_MET = 0
STATUS_BUDGET = 1
STATUS_NOT_COMPUTED = 4
STATUS_INVALID_ROW = 5

METHODS = {"lattice": 0, "crude": 1, "korobov": 2, "subregion": 3, "spherical": 4}
TAILS = {"lower": 0, "upper": 1, "both": 2}
RULES = {"jacobi": 0, "laguerre": 1, "hermite": 2, "radau_jacobi": 3, "lobatto_jacobi": 4,
         "radau_laguerre": 5}

ProgressCallback = ctypes.CFUNCTYPE(c_int, c_void_p, c_int64, c_int64)


class Problem(Structure):
    _fields_ = [("struct_size", c_size_t), ("dimension", c_int), ("method", c_int),
                ("lower", c_void_p), ("upper", c_void_p), ("infinity", c_void_p),
                ("mean", c_void_p), ("covariance", c_void_p), ("correlation", c_void_p),
                ("noncentrality", c_void_p), ("df", c_double)]


class Options(Structure):
    _fields_ = [("struct_size", c_size_t), ("maxpts", c_int64), ("abseps", c_double),
                ("releps", c_double), ("threads", c_int), ("progress", ProgressCallback),
                ("progress_user", c_void_p), ("progress_interval", c_double),
                ("error_rule", c_int)]


class Batch(Structure):
    _fields_ = [("struct_size", c_size_t), ("rows", c_int64), ("row_offset", c_int64),
                ("lower", c_void_p), ("upper", c_void_p), ("infinity", c_void_p),
                ("mean", c_void_p), ("value", c_void_p), ("error", c_void_p),
                ("status", c_void_p), ("evaluations", c_void_p)]


class QuantileResult(Structure):
    _fields_ = [("struct_size", c_size_t), ("quantile", c_double), ("error", c_double),
                ("probability", c_double), ("probability_error", c_double),
                ("status", c_int), ("iterations", c_int), ("evaluations", c_int64),
                ("seed", c_uint64)]


def _declare(name, result, *arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = arguments
    return function


version = _declare("ormid_version", c_char_p)().decode()
_strerror = _declare("ormid_strerror", c_char_p, c_int)
context_create = _declare("ormid_context_create", c_void_p, c_uint64, POINTER(c_int))
context_free = _declare("ormid_context_free", None, c_void_p)
context_reseed = _declare("ormid_context_reseed", c_int, c_void_p, c_uint64)
method_max_dimension = _declare("ormid_method_max_dimension", c_int, c_int)
problem_init = _declare("ormid_problem_init", None, POINTER(Problem))
options_init = _declare("ormid_options_init", None, POINTER(Options))
batch_init = _declare("ormid_batch_init", None, POINTER(Batch))
quantile_result_init = _declare("ormid_quantile_result_init", None, POINTER(QuantileResult))
probability_batch = _declare("ormid_probability_batch", c_int, c_void_p, POINTER(Problem),
                             POINTER(Batch), POINTER(Options))
quantile = _declare("ormid_quantile", c_int, c_void_p, POINTER(Problem), c_double, c_int,
                    c_double, POINTER(Options), POINTER(QuantileResult))
bivariate_cdf = _declare("ormid_bivariate_cdf", c_int, c_size_t, c_void_p, c_void_p,
                         c_void_p, c_void_p, c_void_p, c_double, c_void_p)
gauss_rule = _declare("ormid_gauss_rule", c_int, c_int, c_int, c_double, c_double, c_void_p,
                      c_void_p, POINTER(c_double), POINTER(c_double))
sobol_create = _declare("ormid_sobol_create", c_void_p, c_int, POINTER(c_int))
sobol_free = _declare("ormid_sobol_free", None, c_void_p)
sobol_next = _declare("ormid_sobol_next", c_int, c_void_p, c_void_p)
sobol_skip = _declare("ormid_sobol_skip", c_int, c_void_p, c_uint64)
sobol_fill = _declare("ormid_sobol_fill", c_int, c_void_p, c_size_t, c_void_p,
                      POINTER(c_size_t))


def strerror(code):
    return _strerror(code).decode()


STATUS_MESSAGES = {
    STATUS_MET: "the error estimate meets the tolerance",
    STATUS_BUDGET: "the evaluation budget ran out before the tolerance was met",
    STATUS_NOT_COMPUTED: "not computed: the batch was cancelled before this row started",
    STATUS_INVALID_ROW: "not computed: invalid input in this row",
}


def status_message(status):
    return STATUS_MESSAGES.get(int(status), "unknown status %d" % status)


def problem():
    value = Problem()
    problem_init(ctypes.byref(value))
    return value


def options():
    value = Options()
    options_init(ctypes.byref(value))
    return value


def batch():
    value = Batch()
    batch_init(ctypes.byref(value))
    return value


class _ContextPool:
    """Contexts kept between calls, by seed: a batch allocates its worker
    states in its context once and keeps them, and reseeding costs the
    skip-ahead of the generators, so a context comes back for the same seed
    when it can. A context is lent to one call at a time."""

    _KEEP = 16  # contexts kept for reuse; any more are freed

    def __init__(self):
        self._free = collections.OrderedDict()   # context -> seed, oldest first
        self._lock = threading.Lock()

    def _take(self, seed):
        with self._lock:
            for context, its_seed in self._free.items():
                if its_seed == seed:
                    del self._free[context]
                    return context, True
            if self._free:
                return self._free.popitem(last=False)[0], False
        return None, False

    @contextlib.contextmanager
    def borrowed(self, seed):
        context, seeded = self._take(seed)
        if context is None:
            code = c_int(0)
            context = context_create(seed, ctypes.byref(code))
            if not context:
                raise MemoryError("ormid: cannot create a context: %s" % strerror(code.value))
        elif not seeded and context_reseed(context, seed) != OK:
            context_free(context)
            raise MemoryError("ormid: cannot reseed a context")
        try:
            yield context
        finally:
            with self._lock:
                if len(self._free) < self._KEEP:
                    self._free[context] = seed
                    context = None
            if context is not None:
                context_free(context)


contexts = _ContextPool()
