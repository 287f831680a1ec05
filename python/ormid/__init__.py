"""ormid: multivariate normal and Student t probabilities, equicoordinate
quantiles, bivariate distributions, Gauss rules and Sobol points, over the
reentrant C library libormid.

Which library file was loaded, and how it was found, is in
``ormid.library_path`` and ``ormid.library_source`` (the environment
variable ``ORMID_LIBRARY`` names a file or folder to use instead of the
library installed beside the package or the build tree's). Distributed
batches on Dask are in :mod:`ormid.dask`.

>>> import ormid
>>> round(float(ormid.mvn_cdf([0, 0], corr=0.5, seed=1)), 12)   # 1/4 + asin(1/2)/(2 pi)
0.333333333333
"""
from . import _native
from ._bivariate import bvn_cdf, bvt_cdf
from ._cdf import mvn_cdf, mvt_cdf
from ._logcdf import mvn_logcdf, mvt_logcdf
from ._quadrature import gauss_rule
from ._quantile import mvn_quantile
from ._result import QuantileResult, Result
from ._sobol import Sobol, sobol
from ._truncated import truncated_rvs

library_path = _native.library_path
library_source = _native.library_source
library_version = _native.version
__version__ = library_version

__all__ = ["mvn_cdf", "mvt_cdf", "mvn_logcdf", "mvt_logcdf", "truncated_rvs", "mvn_quantile", "bvn_cdf", "bvt_cdf", "gauss_rule",
           "sobol", "Sobol", "Result", "QuantileResult", "library_path", "library_source",
           "library_version"]
