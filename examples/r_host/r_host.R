# An R host: loads the libraries with dyn.load and calls their exports with
# .C, which passes every argument by address; every argument is a double
# vector (as.double), counts and codes included. Prints one "name = value"
# line per result.
#
# usage: Rscript r_host.R [FOLDERS]   (default: $ORMID_LIB_DIR)
# FOLDERS: the library folder, or several separated by colons.

args <- commandArgs(trailingOnly = TRUE)
given <- if (length(args) > 0) args[1] else Sys.getenv("ORMID_LIB_DIR")
if (!nzchar(given)) stop("usage: Rscript r_host.R LIBRARY_FOLDER (or set ORMID_LIB_DIR)")
folders <- strsplit(given, ":", fixed = TRUE)[[1]]

open_library <- function(file) {
  for (folder in folders) {
    path <- file.path(folder, file)
    if (file.exists(path)) return(dyn.load(path, local = TRUE, now = TRUE))
  }
  stop("cannot load ", file, " from ", given)
}
mvt <- open_library("libormid-mvt.so")
mvt1 <- open_library("libormid-mvt1.so")
quad <- open_library("libormid-quad.so")
sobol <- open_library("libormid-sobol.so")

# Two libraries export some of the same names: bind each name in its library.
export <- function(library, name) getNativeSymbolInfo(name, library)
show <- function(name, value) cat(sprintf("%s = %.17g\n", name, value))

# Bivariate orthants at r = 0.5: 1/3, normal (nu = 0) and t with nu = 3.
for (case in list(list("bvn_orthant", 0), list("bvt_orthant", 3))) {
  out <- .C(export(mvt, "dllmvbvt"), nrow = as.double(1), nu = as.double(case[[2]]),
            lower1 = as.double(0), upper1 = as.double(0), lower2 = as.double(0),
            upper2 = as.double(0), infi1 = as.double(0), infi2 = as.double(0),
            corr = as.double(0.5), value = double(1))
  show(case[[1]], out$value)
}

# Trivariate orthant with correlations 0.5: 1/4.
out <- .C(export(mvt, "dllqrsvnmvt"), nrow = as.double(1), n = as.double(3), nu = as.double(0),
          lower = double(3), upper = double(3), infi = double(3), corr = rep(0.5, 3),
          dl = double(3), maxevl = as.double(100000), epsabs = as.double(1e-4),
          epsrel = as.double(0), errest = double(1), value = double(1), status = double(1))
show("mvn_orthant", out$value)
show("mvn_orthant_status", out$status)
# libormid-mvt1 names its batch functions with a leading underscore.
out <- .C(export(mvt1, "_dllsadmvt"), nrow = as.double(1), n = as.double(3), nu = as.double(5),
          lower = double(3), upper = double(3), infi = double(3), corr = rep(0.5, 3),
          maxevl = as.double(100000), epsabs = as.double(1e-4), epsrel = as.double(0),
          errest = double(1), value = double(1), status = double(1))
show("mvt_orthant", out$value)
show("mvt_orthant_status", out$status)
# One variable: P(T <= 1) with 3 degrees of freedom.
out <- .C(export(mvt, "dllkromvt"), nrow = as.double(1), n = as.double(1), nu = as.double(3),
          lower = as.double(0), upper = as.double(1), infi = as.double(0), corr = double(1),
          maxevl = as.double(100000), epsabs = as.double(1e-4), epsrel = as.double(0),
          errest = double(1), value = double(1), status = double(1))
show("t3_at_1", out$value)

# Two-point rules: uniform density on (0, 1) and e^(-x^2) / sqrt(pi).
out <- .C(export(quad, "dllJacobi"), n = as.double(2), alf = as.double(0), bet = as.double(0),
          x = double(2), w = double(2))
show("jacobi_x1", out$x[1]); show("jacobi_x2", out$x[2])
show("jacobi_w1", out$w[1]); show("jacobi_w2", out$w[2])
out <- .C(export(quad, "dllHermite"), n = as.double(2), alf = as.double(0), x = double(2),
          w = double(2))
show("hermite_x2", out$x[2]); show("hermite_w2", out$w[2])

# Sobol: start, then the first point in two dimensions.
invisible(.C(export(sobol, "dllsobol"), n = as.double(-1), x = double(2)))
out <- .C(export(sobol, "dllsobol"), n = as.double(2), x = double(2))
show("sobol1_x1", out$x[1]); show("sobol1_x2", out$x[2])
