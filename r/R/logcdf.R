# Log-probabilities of rectangles, and draws of X given a rectangle.

mvn_logcdf <- function(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL,
                       method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
                       seed = NULL, threads = NULL, progress = interactive(),
                       gradient = FALSE) {
  method <- choice(method, "method", names(methods))
  if (method %in% classic_methods)
    fail("method \"", method, "\" computes Student t probabilities only: use mvt_logcdf, ",
         "or method = \"lattice\", \"tilted\" or \"auto\" for the normal")
  rectangle_probability(upper, lower, mean, sigma, corr, 0, 0, method, abseps, releps,
                        maxpts, seed, threads, progress, log = TRUE,
                        gradient = flag(gradient, "gradient"))
}

mvt_logcdf <- function(upper, lower = -Inf, mean = 0, sigma = NULL, corr = NULL, df,
                       delta = 0, method = "lattice", abseps = 1e-4, releps = 0,
                       maxpts = 1e6, seed = NULL, threads = NULL, progress = interactive(),
                       gradient = FALSE) {
  method <- choice(method, "method", names(methods))
  df <- degrees_of_freedom(if (missing(df)) NULL else df, method)
  rectangle_probability(upper, lower, mean, sigma, corr, df, delta, method, abseps, releps,
                        maxpts, seed, threads, progress, log = TRUE,
                        gradient = flag(gradient, "gradient"))
}

flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1 || is.na(x)) fail(name, " must be TRUE or FALSE")
  x
}

truncated_rvs <- function(n, lower = -Inf, upper = Inf, mean = 0, sigma = NULL, corr = NULL,
                          df = 0, seed = NULL) {
  limits <- check_limits(upper, lower, mean)
  for (name in names(limits))
    if (is.matrix(limits[[name]])) fail(name, " must be a vector (one value per variable)")
  given <- if (is.matrix(sigma)) sigma else if (is.matrix(corr)) corr else NULL
  dimension <- if (!is.null(given)) nrow(given) else NULL
  shape <- layout(limits, dimension, paste0(if (is.matrix(sigma)) "sigma" else "corr",
                                            " is ", nrow(given), " x ", ncol(given)))
  dimension <- shape$n
  if (dimension > 100) fail("truncated_rvs handles 1 to 100 variables, not ", dimension)
  n <- number(n, "n", 0, floor(2^40 / dimension), whole = TRUE)
  if (!is.numeric(df) || length(df) != 1 || is.na(df))
    fail("df must be a single number, not ", deparse1(df))
  df <- if (df == 0 || df == Inf) 0 else degrees_of_freedom(df, "lattice")
  matrix <- if (is.null(sigma) && is.null(corr)) list(covariance = NULL, correlation = NULL,
                                                      name = "corr")
            else dispersion(sigma, corr, dimension)
  seed <- seed_value(seed)
  lower <- rep_len(limits$lower, dimension)
  upper <- rep_len(limits$upper, dimension)
  first_above(lower, upper, dimension)
  mean <- rep_len(limits$mean, dimension)
  out <- .Call(C_ormid_r_truncated, as.integer(dimension),
               if (all(lower == -Inf)) NULL else lower, if (all(upper == Inf)) NULL else upper,
               if (all(mean == 0)) NULL else mean, matrix$covariance, matrix$correlation,
               as.double(df), n, seed$text)
  if (out$code == 33L)
    fail("lower and upper: the rectangle is too improbable to sample (a draw needed more ",
         "than 10^7 proposals)")
  if (out$code == 34L)
    fail(matrix$name, ": no proposal can be tilted towards the rectangle (",
         .Call(C_ormid_r_strerror, out$code), ")")
  if (out$code != 0L) library_error(out$code, matrix$name)
  structure(out$draws, seed = seed$report, acceptance = out$acceptance)
}
