\name{sobol}
\alias{sobol}
\title{Sobol Points}
\description{
  Points of a Sobol sequence in one to six dimensions, from the first point
  \eqn{(1/2, \ldots, 1/2)}{(1/2, ..., 1/2)}, after passing over the first \code{skip}
  points directly.
}
\usage{
sobol(dim, count, skip = 0)
}
\arguments{
  \item{dim}{dimension, 1 to 6.}
  \item{count}{number of points.}
  \item{skip}{points passed over first; \code{skip + count} is at most
    \eqn{2^{30}-1}{2^30 - 1}, the length of the sequence.}
}
\value{A \code{count} x \code{dim} matrix, one point per row, coordinates in [0, 1).}
\examples{
sobol(2, 4)
# The same points as the last two of the first five.
sobol(2, 2, skip = 3)
# A quasi-Monte Carlo mean of x * y over the unit square (1/4).
x <- sobol(2, 4095)
mean(x[, 1] * x[, 2])
}
\keyword{datagen}
