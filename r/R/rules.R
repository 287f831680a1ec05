# Gauss rules of probability densities and Sobol points.

rule_families <- c(jacobi = 0L, laguerre = 1L, hermite = 2L, radau = 3L, radau_jacobi = 3L,
                   lobatto = 4L, lobatto_jacobi = 4L, radau_laguerre = 5L)

gauss_rule <- function(kind, n, alpha = 0, beta = 0) {
  kind <- choice(kind, "kind", names(rule_families))
  family <- rule_families[[kind]]
  n <- number(n, "n", 0, 1000, whole = TRUE)
  alpha <- parameter(alpha, "alpha")
  beta <- if (family %in% c(0L, 3L, 4L)) parameter(beta, "beta") else 0
  out <- .Call(C_ormid_r_gauss_rule, family, as.integer(n), alpha, beta)
  if (out$code != 0L) library_error(out$code, "")
  node <- out$node
  weight <- out$weight
  if (family %in% c(3L, 5L)) {
    node <- c(0, node)
    weight <- c(out$w0, weight)
  } else if (family == 4L) {
    node <- c(0, node, 1)
    weight <- c(out$w0, weight, out$w1)
  }
  data.frame(node = node, weight = weight)
}

parameter <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1 || !is.finite(x) || x <= -1)
    fail(name, " must be a single finite number above -1, not ", deparse1(x))
  as.double(x)
}

sobol_last_index <- 2^30 - 1

sobol <- function(dim, count, skip = 0) {
  dim <- number(dim, "dim", 1, 6, whole = TRUE)
  skip <- number(skip, "skip", 0, sobol_last_index, whole = TRUE)
  count <- number(count, "count", 0, sobol_last_index, whole = TRUE)
  if (count > sobol_last_index - skip)
    fail("count: ", format(count, scientific = FALSE), " points after the first ",
         format(skip, scientific = FALSE), " pass the end of the sequence (",
         format(sobol_last_index, scientific = FALSE), " points)")
  .Call(C_ormid_r_sobol, as.integer(dim), count, skip)
}

ormid_version <- function() .Call(C_ormid_r_version)
