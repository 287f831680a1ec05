\name{gauss_rule}
\alias{gauss_rule}
\title{Gauss Rules of Probability Densities}
\description{
  Nodes and weights of Gauss, Radau and Lobatto rules of the beta, gamma and generalised
  Hermite densities, each of mass 1 (the weights sum to 1).
}
\usage{
gauss_rule(kind, n, alpha = 0, beta = 0)
}
\arguments{
  \item{kind}{\code{"jacobi"}, \code{"radau"} (or \code{"radau_jacobi"}),
    \code{"lobatto"} (or \code{"lobatto_jacobi"}): the beta density
    \eqn{u^\alpha (1-u)^\beta / B(\alpha+1, \beta+1)}{u^alpha (1-u)^beta / B(alpha+1, beta+1)}
    on (0, 1); \code{"laguerre"}, \code{"radau_laguerre"}: the gamma density
    \eqn{x^\alpha e^{-x} / \Gamma(\alpha+1)}{x^alpha e^-x / Gamma(alpha+1)};
    \code{"hermite"}: \eqn{|x|^\alpha e^{-x^2} / \Gamma((\alpha+1)/2)}{|x|^alpha e^(-x^2) / Gamma((alpha+1)/2)}.}
  \item{n}{number of free nodes, 0 to 1000. The Radau rules add the fixed node 0, the
    Lobatto rule the nodes 0 and 1.}
  \item{alpha, beta}{parameters above -1 (\code{beta} for the beta families only).}
}
\value{
  A data frame with columns \code{node} (increasing, fixed nodes included) and
  \code{weight}. A Gauss rule integrates polynomials of degree \eqn{2n-1} exactly, Radau
  \eqn{2n}, Lobatto \eqn{2n+1}.
}
\examples{
# Lobatto with one free node is Simpson's rule.
gauss_rule("lobatto", 1)

# E[X^3] of the beta(2, 3) density, exactly.
rule <- gauss_rule("jacobi", 2, alpha = 1, beta = 2)
c(sum(rule$weight * rule$node^3), beta(5, 3) / beta(2, 3))
}
\keyword{math}
