\name{ormid_version}
\alias{ormid_version}
\title{Version of the Library}
\description{The version of libormid the package links.}
\usage{ormid_version()}
\value{A string \code{"major.minor.patch"}.}
\examples{
ormid_version()
}
