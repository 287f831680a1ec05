\name{bvn_cdf}
\alias{bvn_cdf}
\alias{bvt_cdf}
\title{Bivariate Normal and t Rectangle Probabilities}
\description{
  \eqn{P(lower \le X \le upper)}{P(lower <= X <= upper)} for
  \eqn{X = mean + sd \cdot T}{X = mean + sd * T}, \eqn{T} a standard bivariate normal
  or t with correlation \code{corr}, vectorised over rectangles and correlations. The
  values are deterministic (no seed) and accurate to about 15 digits.
}
\usage{
bvn_cdf(upper, lower = -Inf, corr = 0, mean = 0, sd = 1)
bvt_cdf(upper, lower = -Inf, corr = 0, df, mean = 0, sd = 1)
}
\arguments{
  \item{upper}{upper limits: a pair, or a matrix of two columns with one rectangle per
    row.}
  \item{lower}{lower limits, recycled as in \code{\link{mvn_cdf}}.}
  \item{corr}{correlations in [-1, 1]: one, or one per rectangle (with vectors of limits,
    a vector of correlations gives one rectangle per correlation).}
  \item{df}{degrees of freedom: a whole number from 1 to 100000, or \code{Inf}.}
  \item{mean, sd}{means and (positive) scales, recycled as the limits.}
}
\value{A numeric vector of probabilities, one per rectangle.}
\examples{
# Orthants are 1/4 + asin(r) / (2 pi).
bvn_cdf(c(0, 0), corr = c(-0.5, 0, 0.5)) * 12
bvt_cdf(c(0, 0), corr = 0.5, df = 4)

# Three rectangles with their own correlations.
bvn_cdf(rbind(c(1, 2), c(0, 0), c(2, -1)), lower = -1, corr = c(0.3, -0.7, 0.9))
}
\keyword{distribution}
