# Bivariate normal and t rectangle probabilities, vectorised over
# rectangles and correlations; deterministic (no seed).

bvn_cdf <- function(upper, lower = -Inf, corr = 0, mean = 0, sd = 1) {
  bivariate(upper, lower, corr, mean, sd, 0)
}

bvt_cdf <- function(upper, lower = -Inf, corr = 0, df, mean = 0, sd = 1) {
  if (missing(df)) fail("df is required (use bvn_cdf for the normal)")
  bivariate(upper, lower, corr, mean, sd, degrees_of_freedom(df, "lattice"))
}

bivariate <- function(upper, lower, corr, mean, sd, df) {
  if (missing(upper) || is.null(upper)) fail("upper is required")
  limits <- check_limits(upper, lower, mean)
  sd <- real_values(sd, "sd")
  no_nan(sd, "sd")
  if (any(!is.finite(sd) | sd <= 0)) fail("sd must be positive and finite")
  arguments <- c(limits, list(sd = sd))
  shape <- layout(arguments, 2, "there are 2 variables")
  corr <- real_values(corr, "corr")
  no_nan(corr, "corr")
  if (any(corr < -1 | corr > 1)) fail("corr must lie in [-1, 1]")
  rows <- shape$rows
  if (!shape$matrix && length(corr) > 1) rows <- length(corr)
  if (length(corr) != 1 && length(corr) != rows)
    fail("corr has length ", length(corr), " but there are ", rows, " rectangles")
  pairs <- lapply(arguments, as_rows, rows = rows, n = 2)
  first_above(pairs$lower, pairs$upper, 2)
  if (all(pairs$lower == -Inf)) pairs$lower <- NULL
  if (all(pairs$mean == 0)) pairs$mean <- NULL
  if (all(pairs$sd == 1)) pairs$sd <- NULL
  out <- .Call(C_ormid_r_bivariate, pairs$lower, pairs$upper, pairs$mean, pairs$sd,
               rep_len(corr, rows), as.double(df))
  if (out$code != 0L) library_error(out$code, "corr")
  out$value
}
