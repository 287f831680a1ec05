"""Result objects: the estimate with its evidence (error, status, seed)."""
import numpy as np


class _Estimates:
    """Common behaviour of results holding arrays of one shape."""

    _describe = None  # status code -> message, set by the native layer

    def _scalar(self, field):
        values = getattr(self, field)
        if values.size != 1:
            raise TypeError(
                "only a result for a single problem converts to a number; this one "
                "holds %d (use .%s)" % (values.size, field))
        return float(values.reshape(()))

    @property
    def shape(self):
        return self.status.shape

    @property
    def message(self):
        """The meaning of each status: a string for a single problem, else an
        array of strings of the result's shape."""
        texts = np.vectorize(self._describe, otypes=[object])(self.status)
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
        Integrand evaluations spent per problem.
    seed : int
        The seed that produced these estimates; the same call with this
        seed gives the same numbers to the bit.
    """

    def __init__(self, value, error, status, evaluations, seed):
        self.value = value
        self.error = error
        self.status = status
        self.evaluations = evaluations
        self.seed = seed

    def __float__(self):
        return self._scalar("value")

    def __repr__(self):
        if self.value.size == 1:
            return "Result(value=%r, error=%.3g, status=%d, seed=%d)" % (
                float(self.value.reshape(())), float(self.error.reshape(())),
                int(self.status.reshape(())), self.seed)
        return "Result(shape=%s, statuses=%s, seed=%d)" % (
            self.shape, _status_counts(self.status), self.seed)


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

    def __init__(self, quantile, error, status, seed):
        self.quantile = quantile
        self.error = error
        self.status = status
        self.seed = seed

    def __float__(self):
        return self._scalar("quantile")

    def __repr__(self):
        if self.quantile.size == 1:
            return "QuantileResult(quantile=%r, error=%.3g, status=%d, seed=%d)" % (
                float(self.quantile.reshape(())), float(self.error.reshape(())),
                int(self.status.reshape(())), self.seed)
        return "QuantileResult(shape=%s, statuses=%s, seed=%d)" % (
            self.shape, _status_counts(self.status), self.seed)


def _status_counts(status):
    codes, counts = np.unique(status, return_counts=True)
    return "{%s}" % ", ".join("%d: %d" % pair for pair in zip(codes, counts))
