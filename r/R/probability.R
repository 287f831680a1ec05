# mvn_cdf and mvt_cdf: from R's vectors and matrices to the library's
# parallel batch and back. Row r of the call draws from stream r of the
# seed, so a row's value does not depend on the threads or on the other
# rows, and the same seed gives the numbers of the Python package.

mvn_cdf <- function(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL,
                    method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
                    seed = NULL, threads = NULL, progress = interactive()) {
  method <- choice(method, "method", names(methods))
  if (method %in% classic_methods)
    fail("method \"", method, "\" computes Student t probabilities only: use mvt_cdf, ",
         "or method = \"lattice\" for the normal")
  rectangle_probability(upper, lower, mean, sigma, corr, 0, 0, method, abseps, releps,
                        maxpts, seed, threads, progress)
}

mvt_cdf <- function(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL, df,
                    delta = 0, method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
                    seed = NULL, threads = NULL, progress = interactive()) {
  method <- choice(method, "method", names(methods))
  df <- degrees_of_freedom(if (missing(df)) NULL else df, method)
  rectangle_probability(upper, lower, mean, sigma, corr, df, delta, method, abseps, releps,
                        maxpts, seed, threads, progress)
}

# The number of variables and of rectangles of a call, from the matrix
# (when given) and the limits: a matrix argument holds one rectangle per
# row (or a single row for every rectangle), a vector of length n is
# recycled to every row, a single number to every element.
layout <- function(arguments, n, n_source) {
  matrices <- Filter(is.matrix, arguments)
  if (is.null(n)) {
    # n_source (words for the error messages) is a promise, formed only
    # when a message needs it.
    if (length(matrices)) {
      n <- ncol(matrices[[1]])
      delayedAssign("n_source", paste0(names(matrices)[1], " has ", n, " columns"))
    } else {
      n <- max(lengths(arguments))
      delayedAssign("n_source", paste0(names(arguments)[which.max(lengths(arguments))],
                                       " has length ", n))
    }
  }
  if (n < 1) fail("upper must have at least one variable")
  rows <- NULL
  for (name in names(arguments)) {
    x <- arguments[[name]]
    if (is.matrix(x)) {
      if (ncol(x) != n)
        fail(name, " has ", ncol(x), " columns but ", n_source,
             ": give one column per variable")
      if (nrow(x) != 1) {
        if (!is.null(rows) && nrow(x) != rows$count)
          fail(name, " has ", nrow(x), " rows but ", rows$name, " has ", rows$count,
               ": matrices of limits and means need the same rows (or a single row)")
        rows <- list(count = nrow(x), name = name)
      }
    } else if (!length(x) %in% c(1, n)) {
      fail(name, " has length ", length(x), " but ", n_source, ": give a single value, ",
           "one per variable, or a matrix with one row per rectangle")
    }
  }
  count <- if (!is.null(rows)) rows$count else 1
  list(n = n, rows = count, matrix = length(matrices) > 0)
}

# x as rows*n doubles in row-major order.
as_rows <- function(x, rows, n) {
  if (is.matrix(x)) {
    if (nrow(x) == rows) return(as.double(t(x)))
    return(rep(as.double(x[1, ]), rows))
  }
  if (length(x) == 1) return(rep(as.double(x), rows * n))
  rep(as.double(x), rows)
}

check_limits <- function(upper, lower, mean) {
  upper <- real_values(upper, "upper")
  lower <- real_values(lower, "lower")
  mean <- real_values(mean, "mean")
  no_nan(upper, "upper")
  no_nan(lower, "lower")
  no_nan(mean, "mean")
  all_finite(mean, "mean")
  list(upper = upper, lower = lower, mean = mean)
}

first_above <- function(lower, upper, n, what = "variable") {
  above <- which(lower > upper)
  if (length(above)) {
    k <- above[1]
    fail("lower is above upper for ", what, " ", (k - 1) %% n + 1,
         if (length(lower) > n) paste0(" of rectangle ", (k - 1) %/% n + 1) else "",
         " (", format(lower[k]), " > ", format(upper[k]), ")")
  }
}

rectangle_probability <- function(upper, lower, mean, sigma, corr, df, delta, method,
                                  abseps, releps, maxpts, seed, threads, progress,
                                  log = FALSE, gradient = FALSE) {
  if (missing(upper) || is.null(upper)) fail("upper is required")
  limits <- check_limits(upper, lower, mean)
  given <- if (is.matrix(sigma)) sigma else if (is.matrix(corr)) corr else NULL
  n <- if (!is.null(given)) nrow(given) else NULL
  shape <- layout(limits, n, paste0(if (is.matrix(sigma)) "sigma" else "corr", " is ",
                                    nrow(given), " x ", ncol(given)))
  n <- shape$n
  rows <- shape$rows
  capacity <- .Call(C_ormid_r_max_dimension, methods[[method]])
  if (n > capacity)
    fail("upper has ", n, " variables; method \"", method, "\" handles at most ", capacity)
  matrix <- dispersion(sigma, corr, n)
  delta <- noncentrality(delta, n, method)
  abseps <- tolerance(abseps, "abseps")
  releps <- tolerance(releps, "releps")
  maxpts <- number(maxpts, "maxpts", 1, 2^53, whole = TRUE)
  seed <- seed_value(seed)
  threads <- threads_value(threads)

  upper_rows <- as_rows(limits$upper, rows, n)
  lower_rows <- as_rows(limits$lower, rows, n)
  first_above(lower_rows, upper_rows, n)
  if (all(lower_rows == -Inf)) lower_rows <- NULL
  mean_rows <- mean_vector <- NULL
  if (is.matrix(limits$mean)) {
    mean_rows <- as_rows(limits$mean, rows, n)
  } else if (any(limits$mean != 0)) {
    mean_vector <- rep_len(limits$mean, n)
  }
  bar <- if (isTRUE(progress) && rows > 1) progress_bar() else NULL
  on.exit(if (!is.null(bar)) bar$close())
  if (gradient) {
    if (!is.null(delta)) fail("delta: gradients are computed for the central t only")
    out <- .Call(C_ormid_r_gradient, as.integer(n), methods[[method]], upper_rows, lower_rows,
                 mean_rows, mean_vector, matrix$covariance, matrix$correlation, as.double(df),
                 c(abseps, releps, maxpts), seed$text, threads,
                 if (is.null(bar)) NULL else bar$update,
                 as.integer(getOption("ormid.test_cancel_after", -1L)))
    if (out$code == 17L) signal_interrupt()
    if (out$code != 0L) library_error(out$code, matrix$name)
    single <- !shape$matrix
    return(new_result(out$value, out$error, out$status, out$evaluations, seed$report,
                      class = "ormid_log_result",
                      method = rep(method, rows),
                      gradient = gradient_parts(out, "d_", rows, n, matrix$name, single),
                      gradient_error = gradient_parts(out, "e_", rows, n, matrix$name, single)))
  }
  out <- .Call(C_ormid_r_probability, as.integer(n), methods[[method]], upper_rows,
               lower_rows, mean_rows, mean_vector, matrix$covariance, matrix$correlation,
               as.double(df), delta, c(abseps, releps, maxpts), seed$text, threads,
               if (is.null(bar)) NULL else bar$update,
               as.integer(getOption("ormid.test_cancel_after", -1L)), log)
  if (out$code == 17L) signal_interrupt()
  if (out$code != 0L) library_error(out$code, matrix$name)
  if (log)
    return(new_result(out$value, out$error, out$status, out$evaluations, seed$report,
                      class = "ormid_log_result",
                      method = names(methods)[match(out$method, methods)]))
  new_result(out$value, out$error, out$status, out$evaluations, seed$report)
}

# The gradient's parts in R's shapes: rows x n matrices for the limits and
# the mean, an n x n x rows array for the matrix (for one rectangle given
# as vectors: vectors and an n x n matrix).
gradient_parts <- function(out, prefix, rows, n, matrix_name, single) {
  by_rows <- function(x) if (single) x else matrix(x, rows, n, byrow = TRUE)
  cov <- aperm(array(out[[paste0(prefix, "cov")]], c(n, n, rows)), c(2, 1, 3))
  parts <- list(upper = by_rows(out[[paste0(prefix, "upper")]]),
                lower = by_rows(out[[paste0(prefix, "lower")]]),
                mean = by_rows(out[[paste0(prefix, "mean")]]),
                if (single) cov[, , 1] else cov)
  names(parts)[4] <- matrix_name
  parts
}

noncentrality <- function(delta, n, method) {
  delta <- real_values(delta, "delta")
  if (!length(delta) %in% c(1, n))
    fail("delta has length ", length(delta), " but there are ", n, " variables")
  all_finite(delta, "delta")
  if (all(delta == 0)) return(NULL)
  if (method != "lattice")
    fail("delta: non-central t probabilities need method = \"lattice\"")
  rep_len(delta, n)
}
