# Equicoordinate quantiles: the critical values of many-to-one and
# all-pairs comparison procedures.

tails <- c(lower = 0L, upper = 1L, both = 2L)

mvn_quantile <- function(p, sigma = NULL, corr = NULL, tail = c("lower", "upper", "both"),
                         mean = 0, df = 0, ...) {
  options <- quantile_options(...)
  if (is.null(sigma) && is.null(corr))
    fail("mvn_quantile needs sigma or corr (an n x n matrix)")
  given <- if (!is.null(sigma)) sigma else corr
  name <- if (!is.null(sigma)) "sigma" else "corr"
  if (!is.matrix(given)) fail(name, " must be a matrix, not ", class(given)[1])
  n <- nrow(given)
  p <- real_values(p, "p")
  bad <- which(is.na(p) | p <= 0 | p >= 1)
  if (length(bad)) fail("p must lie strictly between 0 and 1, not ", format(p[bad[1]]))
  tail <- if (identical(tail, c("lower", "upper", "both"))) "lower"
          else choice(tail, "tail", names(tails))
  method <- choice(options$method, "method", names(methods))
  if (!is.numeric(df) || length(df) != 1 || is.na(df))
    fail("df must be a single number, not ", deparse1(df))
  if (df == 0 || df == Inf) {
    if (method %in% classic_methods)
      fail("method \"", method, "\" computes Student t probabilities only: give df")
    df <- 0
  } else {
    df <- degrees_of_freedom(df, method)
  }
  capacity <- .Call(C_ormid_r_max_dimension, methods[[method]])
  if (n > capacity) fail(name, " is ", n, " x ", n, "; method \"", method,
                         "\" handles at most ", capacity, " variables")
  matrix <- dispersion(sigma, corr, n)
  mean <- real_values(mean, "mean")
  no_nan(mean, "mean")
  all_finite(mean, "mean")
  if (!length(mean) %in% c(1, n))
    fail("mean has length ", length(mean), " but ", name, " is ", n, " x ", n)
  mean <- if (all(mean == 0)) NULL else rep_len(mean, n)
  tolerances <- c(tolerance(options$abseps, "abseps"), tolerance(options$releps, "releps"),
                  number(options$maxpts, "maxpts", 1, 2^53, whole = TRUE))
  root_tolerance <- tolerance(options$tolerance, "tolerance")
  seed <- seed_value(options$seed)
  out <- .Call(C_ormid_r_quantile, as.integer(n), methods[[method]], p, tails[[tail]], mean,
               matrix$covariance, matrix$correlation, as.double(df), tolerances,
               root_tolerance, seed$text)
  if (out$code == 21L)
    fail("p = ", format(p[out$at]), ": no quantile found (the probability does not cross ",
         "p within the reach of the tolerance abseps)")
  if (out$code != 0L) library_error(out$code, matrix$name)
  new_result(out$quantile, out$error, out$status, NULL, seed$report,
             class = "ormid_quantile", probability = out$probability)
}

quantile_options <- function(method = "lattice", abseps = 1e-4, releps = 0, maxpts = 1e6,
                             tolerance = 0, seed = NULL, ...) {
  extra <- list(...)
  if (length(extra)) {
    names <- names(extra)
    if (is.null(names)) names <- rep("", length(extra))
    names[names == ""] <- "(unnamed)"
    fail("unknown argument", if (length(extra) > 1) "s", " to mvn_quantile: ",
         paste(names, collapse = ", "), "; the options are method, abseps, releps, ",
         "maxpts, tolerance and seed")
  }
  list(method = method, abseps = abseps, releps = releps, maxpts = maxpts,
       tolerance = tolerance, seed = seed)
}
