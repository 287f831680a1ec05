\name{mvn_logcdf}
\alias{mvn_logcdf}
\alias{mvt_logcdf}
\title{Log-Probabilities of Rectangles}
\description{
  \eqn{\log P(lower \le X \le upper)}{log P(lower <= X <= upper)} for multivariate normal
  and Student t vectors, with the arguments of \code{\link{mvn_cdf}} and
  \code{\link{mvt_cdf}}. The method \code{"tilted"} (minimax-tilted importance sampling)
  computes the logarithm natively, with relative accuracy however small the probability
  is; \code{"auto"} chooses between the lattice and the tilted method for each rectangle;
  the other methods give the logarithm of their probability.
}
\usage{
mvn_logcdf(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL,
           method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
           seed = NULL, threads = NULL, progress = interactive(),
           gradient = FALSE)

mvt_logcdf(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL, df,
           delta = 0, method = "lattice", abseps = 1e-4, releps = 0,
           maxpts = 1e6, seed = NULL, threads = NULL, progress = interactive(),
           gradient = FALSE)
}
\arguments{
  \item{upper, lower, mean, sigma, corr, df, delta, maxpts, seed, threads, progress}{as in
    \code{\link{mvn_cdf}} and \code{\link{mvt_cdf}}.}
  \item{method}{\code{"lattice"}, \code{"tilted"}, \code{"auto"}, and for the t also
    \code{"crude"}, \code{"korobov"}, \code{"subregion"}, \code{"spherical"}.}
  \item{abseps, releps}{tolerances on the error of \eqn{\log P}{log P}, which is the
    relative error of \eqn{P}: met when the error is at most
    \code{max(abseps, releps)}.}
  \item{gradient}{also compute the gradient of \eqn{\log P}{log P} with respect to the
    limits, the mean and the matrix (normal and central t). It comes from densities times
    conditional probabilities of lower dimension: the derivative by an upper limit is
    \eqn{f_1(b_i) P(rest | T_i = b_i) / P}{f_1(b_i) P(rest | T_i = b_i) / P}, by a
    correlation the four corners of the pair. \eqn{P} and every conditional probability
    are then computed to the relative tolerance \code{releps} (2.5e-4 when it is 0);
    \code{abseps} is not used.}
}
\value{
  A numeric vector of class \code{c("ormid_log_result", "ormid_result")} of
  \eqn{\log P}{log P} (\code{-Inf} for an empty rectangle), with the attributes of
  \code{\link{mvn_cdf}}'s result (\code{error} being the error estimate of the logarithm,
  \code{Inf} when \eqn{P} has no lower bound yet) and \code{method}, the method that
  answered each rectangle. With \code{gradient = TRUE} also \code{gradient} and
  \code{gradient_error}: lists with \code{upper}, \code{lower}, \code{mean} (vectors for
  one rectangle, matrices with one row per rectangle) and \code{sigma} (or \code{corr}:
  the derivative by the symmetric entry \eqn{S_{ij} = S_{ji}}{S_ij = S_ji}, an
  \eqn{n \times n}{n x n} matrix, or an array with one such matrix per rectangle).
}
\examples{
# A bivariate orthant far in the tail, against the bivariate function.
mvn_logcdf(c(-10, -10), corr = 0.5, method = "tilted", seed = 1)
log(bvn_cdf(c(-10, -10), corr = 0.5))

# auto: the method chosen for each rectangle.
p <- mvt_logcdf(rbind(c(-6, -6, -6), c(1, 1, 1)), corr = 0.3, df = 8,
                method = "auto", seed = 2)
attr(p, "method")

# The gradient of log P with a covariance matrix.
sigma <- matrix(c(2, 0.6, 0.6, 1), 2)
g <- mvn_logcdf(c(1, 0.5), lower = c(-1, -2), sigma = sigma, gradient = TRUE, seed = 3)
attr(g, "gradient")
}
\keyword{distribution}
