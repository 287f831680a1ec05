\name{mvn_cdf}
\alias{mvn_cdf}
\alias{mvt_cdf}
\alias{ormid_result}
\alias{print.ormid_result}
\alias{format.ormid_result}
\alias{[.ormid_result}
\title{Multivariate Normal and Student t Rectangle Probabilities}
\description{
  \eqn{P(lower \le X \le upper)}{P(lower <= X <= upper)} for a multivariate normal or
  Student t vector \eqn{X} with a mean and a covariance (or correlation) matrix, for one
  rectangle or for many at once (one per row of a matrix), on parallel threads.
}
\usage{
mvn_cdf(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL,
        method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
        seed = NULL, threads = NULL, progress = interactive())

mvt_cdf(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL, df,
        delta = 0, method = "lattice", abseps = 1e-4, releps = 0,
        maxpts = 1e6, seed = NULL, threads = NULL, progress = interactive())

\method{print}{ormid_result}(x, digits = getOption("digits"), ...)
}
\arguments{
  \item{upper}{upper limits (\code{Inf} allowed): a vector for one rectangle, or a
    matrix with one rectangle per row and one column per variable.}
  \item{lower}{lower limits (\code{-Inf} allowed), recycled like \code{upper}: a single
    number for every limit, a vector of one value per variable for every rectangle, or a
    matrix (one row per rectangle, or a single row). A lower limit equal to its upper
    limit gives probability 0; one above it is an error.}
  \item{mean}{the mean of \eqn{X}, recycled as \code{lower}.}
  \item{sigma}{covariance matrix (for \code{mvt_cdf}: the scale matrix), symmetric and
    positive semidefinite with a positive diagonal. The limits are standardised as
    \code{(limit - mean) / sqrt(diag(sigma))}.}
  \item{corr}{correlation matrix instead of \code{sigma}, or a single correlation for
    every pair. Neither given: independent standard variables (for the t: uncorrelated,
    sharing one scale).}
  \item{df}{degrees of freedom of the t: a whole number from 1 to 100000, or \code{Inf}
    for the normal (lattice method).}
  \item{delta}{non-centralities in standardised units (a single value or one per
    variable; nonzero values need \code{method = "lattice"}):
    \eqn{T = (Z + \delta) / \sqrt{\chi^2_{df}/df}}{T = (Z + delta) / sqrt(chi^2_df / df)}.}
  \item{method}{\code{"lattice"} (randomized lattice rules, normal and t, up to 100
    variables); for the t also \code{"crude"} (randomized crude Monte Carlo, up to 20),
    \code{"korobov"} (randomized Korobov rules, up to 20), \code{"subregion"}
    (deterministic adaptive cubature, up to 20) and \code{"spherical"} (stochastic
    spherical-radial, up to 50).}
  \item{abseps, releps}{the tolerance: the error estimate is to be at most
    \code{max(abseps, releps * value)}.}
  \item{maxpts}{evaluation budget per rectangle (directions for the spherical method).}
  \item{seed}{a whole number from 0 to \eqn{2^{53}}{2^53}, or a string of decimal digits
    up to \eqn{2^{64}-1}{2^64 - 1}. The same seed gives the same numbers to the bit, the
    numbers the Python package gives for that seed. \code{NULL} draws a seed from R's
    random number generator, so \code{set.seed} makes the call reproducible.}
  \item{threads}{worker threads of a batch; \code{NULL} or 0 uses every core. The
    results do not depend on it: rectangle \eqn{r} (the row) draws from stream \eqn{r}
    of the seed.}
  \item{progress}{show a text progress bar for a batch that runs longer than a second.}
  \item{x}{a result.}
  \item{digits}{digits to print.}
  \item{...}{ignored.}
}
\details{
  A batch can be interrupted (Ctrl-C, Esc): the rectangles under way are finished, no
  others are started, and the interrupt is signalled once the library has returned.
}
\value{
  A numeric vector of class \code{"ormid_result"}, one probability per rectangle, with
  attributes \code{error} (error estimates: 3.5 standard errors for the lattice method, 3
  for crude, Korobov and spherical), \code{status} (0 the error estimate meets the
  tolerance, 1 the budget ran out first), \code{message} (the meaning of each status),
  \code{evaluations} and \code{seed} (the seed used). \code{as.numeric()} gives the plain
  values; subsetting with \code{[} keeps the attributes of the elements kept.
}
\seealso{\code{\link{mvn_quantile}}, \code{\link{bvn_cdf}}}
\examples{
# The trivariate orthant with correlations 1/2 is 1/4.
mvn_cdf(c(0, 0, 0), corr = 0.5, seed = 1)

# A mean and a covariance matrix; two rectangles, one per row.
sigma <- matrix(c(4, 1, 1, 1), 2)
p <- mvn_cdf(rbind(c(1, 2), c(3, 4)), mean = c(1, 2), sigma = sigma, seed = 1)
as.numeric(p)
attr(p, "error")

# Student t with 5 degrees of freedom by two methods.
corr <- 0.5^abs(outer(1:4, 1:4, "-"))
mvt_cdf(c(1, 2, 1, 2), lower = -1, corr = corr, df = 5, seed = 2)
mvt_cdf(c(1, 2, 1, 2), lower = -1, corr = corr, df = 5, method = "subregion")

# set.seed makes a call without a seed reproducible.
set.seed(7)
a <- mvn_cdf(c(1, 1, 1), corr = 0.3)
set.seed(7)
identical(a, mvn_cdf(c(1, 1, 1), corr = 0.3))
}
\keyword{distribution}
