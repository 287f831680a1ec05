"""Result objects: the estimate with its evidence (error, status, seed)."""
import numpy as np


class _Estimates:
    """Common behaviour of results holding arrays of one shape.

    A result behaves as the array of its estimates: ``np.asarray(result)``,
    ``len(result)``, ``result[i]`` and iteration give the estimates (the
    fields ``error``, ``status`` ... stay at hand on the result); a result
    for one problem converts with ``float``."""

    _describe = None  # status code -> message, set by the native layer
    _estimate = None  # the name of the field float() gives

    def _values(self):
        return np.asarray(getattr(self, self._estimate))

    def __array__(self, dtype=None, copy=None):
        values = self._values()
        return values if dtype is None else values.astype(dtype)

    def __len__(self):
        values = self._values()
        if values.ndim == 0:
            raise TypeError("len() of a result for a single problem (use float(result))")
        return values.shape[0]

    def __getitem__(self, key):
        return self._values()[key]

    def __iter__(self):
        return iter(self._values()) if self._values().ndim else iter(())

    def __float__(self):
        values = self._values()
        if values.size != 1:
            raise TypeError(
                "only a result for a single problem converts to a number; this one "
                "holds %d (use .%s)" % (values.size, self._estimate))
        return float(values.reshape(()))

    def __repr__(self):
        name = type(self).__name__
        status = np.asarray(self.status)
        if status.size == 1:
            return "%s(%s=%r, error=%.3g, status=%d, seed=%d)" % (
                name, self._estimate, float(self), float(np.asarray(self.error).reshape(())),
                int(status.reshape(())), self.seed)
        codes, counts = np.unique(status, return_counts=True)
        return "%s(shape=%s, statuses={%s}, seed=%d)" % (
            name, self.shape, ", ".join("%d: %d" % pair for pair in zip(codes, counts)),
            self.seed)

    @property
    def shape(self):
        return np.shape(self.status)

    @property
    def message(self):
        """The meaning of each status: a string for a single problem, else an
        array of strings of the result's shape."""
        texts = np.vectorize(self._describe, otypes=[object])(np.asarray(self.status))
        return texts.item() if texts.ndim == 0 else texts

    @property
    def ok(self):
        """True where the error estimate met the tolerance (status 0)."""
        return self.status == 0


class Result(_Estimates):
    """Rectangle probabilities with their error estimates.

    Attributes
    ----------
    value : ndarray
        Probability estimates, of the broadcast shape of the limits without
        their last axis.
    error : ndarray
        Error estimates (3.5 standard errors for the randomized methods).
    status : ndarray of int
        0 tolerance met, 1 budget spent first, 4 not computed (the batch was
        cancelled); ``message`` gives the meaning of each.
    evaluations : ndarray of int
        Integrand evaluations spent per problem (directions for the spherical
        method; -1 where the method does not count them).
    seed : int
        The seed that produced these estimates; the same call with this
        seed gives the same numbers to the bit.
    """

    _estimate = "value"

    def __init__(self, value, error, status, evaluations, seed):
        self.value = value
        self.error = error
        self.status = status
        self.evaluations = evaluations
        self.seed = seed



class QuantileResult(_Estimates):
    """Equicoordinate quantiles with their error estimates.

    Attributes
    ----------
    quantile : ndarray
        The values q, of the shape of the probabilities asked for.
    error : ndarray
        Error estimates of q, from the probability's error and its density.
    status : ndarray of int
        0 converged to the tolerance; ``message`` gives the meaning of each.
    seed : int
        The seed of the common random numbers used for every trial q.
    """

    _estimate = "quantile"

    def __init__(self, quantile, error, status, seed):
        self.quantile = quantile
        self.error = error
        self.status = status
        self.seed = seed

