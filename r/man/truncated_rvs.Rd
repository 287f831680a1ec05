\name{truncated_rvs}
\alias{truncated_rvs}
\title{Draws of a Normal or t Vector Given a Rectangle}
\description{
  Independent draws of \eqn{X} given \eqn{lower \le X \le upper}{lower <= X <= upper},
  for \eqn{X} multivariate normal or Student t with a mean and a covariance (scale)
  matrix. The draws are exact: accept-reject with a proposal tilted towards the
  rectangle, so the acceptance rate stays high even for rectangles of very small
  probability.
}
\usage{
truncated_rvs(n, lower = -Inf, upper = Inf, mean = 0, sigma = NULL, corr = NULL,
              df = 0, seed = NULL)
}
\arguments{
  \item{n}{number of draws.}
  \item{lower, upper, mean}{a single value or one per variable.}
  \item{sigma, corr}{covariance (for the t: scale) or correlation matrix, or a single
    correlation for every pair; neither: independent standard variables.}
  \item{df}{0 or \code{Inf}: normal; a whole number from 1 to 100000: Student t.}
  \item{seed}{as in \code{\link{mvn_cdf}}. Draw \eqn{i} depends only on the seed,
    \eqn{i} and the problem: the first \eqn{k} draws of a larger \code{n} are the same.}
}
\value{
  An \code{n} x (variables) matrix, one draw per row, with attributes \code{seed} and
  \code{acceptance} (the sampler's acceptance rate).
}
\examples{
x <- truncated_rvs(1000, lower = c(3, 3), sigma = matrix(c(1, 0.5, 0.5, 1), 2), seed = 1)
colMeans(x)
attr(x, "acceptance")
}
\keyword{distribution}
