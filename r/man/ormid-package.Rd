\name{ormid-package}
\alias{ormid-package}
\docType{package}
\title{Multivariate Normal and t Probabilities, Quantiles, Gauss Rules and Sobol Points}
\description{
  An interface to libormid: \code{\link{mvn_cdf}} and \code{\link{mvt_cdf}} (rectangle
  probabilities with a mean and a covariance, many rectangles at once on parallel
  threads), \code{\link{mvn_logcdf}} and \code{\link{mvt_logcdf}} (their logarithms,
  accurate in the far tails), \code{\link{truncated_rvs}} (draws given a rectangle),
  \code{\link{mvn_quantile}} (equicoordinate quantiles), \code{\link{bvn_cdf}}
  and \code{\link{bvt_cdf}}, \code{\link{gauss_rule}}, \code{\link{sobol}}.
}
\details{
  This help page was built with libormid
  \Sexpr[stage=build,results=text]{ormid::ormid_version()}.

  Seeds: a call with \code{seed = k} gives the same numbers, to the bit, on any machine,
  with any number of threads, and in the Python package with \code{seed=k}; without a
  seed one is drawn from R's generator (\code{set.seed}) and reported as the attribute
  \code{seed} of the result. Errors name the argument at fault. The vignette
  \code{vignette("ormid")} computes a Dunnett critical value and a probit likelihood.
}
\keyword{package}
