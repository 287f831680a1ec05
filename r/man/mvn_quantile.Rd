\name{mvn_quantile}
\alias{mvn_quantile}
\title{Equicoordinate Quantiles of the Multivariate Normal and t}
\description{
  The \eqn{q} with, for every coordinate at once, \eqn{P(X_i \le q)}{P(X_i <= q)}
  (\code{tail = "lower"}), \eqn{P(X_i > q)} (\code{"upper"}) or
  \eqn{P(-q \le X_i \le q)}{P(-q <= X_i <= q)} (\code{"both"}) equal to \code{p}: the
  critical values of many-to-one (Dunnett) and all-pairs comparisons.
}
\usage{
mvn_quantile(p, sigma = NULL, corr = NULL, tail = c("lower", "upper", "both"),
             mean = 0, df = 0, ...)
}
\arguments{
  \item{p}{probabilities in (0, 1), one quantile each.}
  \item{sigma}{covariance (for the t: scale) matrix.}
  \item{corr}{correlation matrix instead of \code{sigma}.}
  \item{tail}{which probability, as above.}
  \item{mean}{the mean of \eqn{X} (a single value or one per variable); with a nonzero
    mean the limits are \eqn{-q} and \eqn{q} on the scale of \eqn{X}.}
  \item{df}{degrees of freedom: 0 or \code{Inf} for the normal, else a whole number from
    1 to 100000.}
  \item{...}{options: \code{method} (as in \code{\link{mvt_cdf}}; \code{"lattice"} by
    default), \code{abseps} (1e-4), \code{releps} (0) and \code{maxpts} (1e6) of each
    probability, \code{tolerance} (absolute tolerance on \eqn{q}; 0 chooses one from the
    probability's), \code{seed} (as in \code{\link{mvn_cdf}}).}
}
\details{
  Every trial \eqn{q} is evaluated with the same random numbers, so the probability is a
  deterministic increasing function of \eqn{q}, and Brent's method finds its root from a
  bracket given by the univariate and Bonferroni bounds.
}
\value{
  A numeric vector of class \code{c("ormid_quantile", "ormid_result")} of the quantiles,
  with attributes \code{error} (error estimate of \eqn{q}), \code{probability} (the
  probability at \eqn{q}), \code{status}, \code{message} and \code{seed}.
}
\examples{
# Two-sided Dunnett critical value: four treatments against a control,
# equal groups of ten (correlations 1/2, 45 degrees of freedom), 5 \% level.
corr <- matrix(0.5, 4, 4) + diag(0.5, 4)
mvn_quantile(0.95, corr = corr, tail = "both", df = 45, seed = 1)

# Independent normals: qnorm(p^(1/n)).
q <- mvn_quantile(0.9, corr = diag(3), seed = 1)
c(q, qnorm(0.9^(1/3)))
}
\keyword{distribution}
