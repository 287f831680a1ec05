# Checks of the caller's arguments, each stopping with a message that names
# the argument at fault, before anything is computed.

fail <- function(...) stop(..., call. = FALSE)

real_values <- function(x, name) {
  if (is.null(x)) fail(name, " is required")
  if (!(is.numeric(x) || is.logical(x)) || is.complex(x))
    fail(name, " must be numeric, not ", class(x)[1])
  storage.mode(x) <- "double"
  x
}

no_nan <- function(x, name) {
  if (anyNA(x)) {
    where <- which(is.na(x))[1]
    if (is.matrix(x)) {
      row <- (where - 1) %% nrow(x) + 1
      fail(name, " must not be NA or NaN (row ", row, ", column ",
           (where - 1) %/% nrow(x) + 1, ")")
    }
    fail(name, " must not be NA or NaN (element ", where, ")")
  }
}

all_finite <- function(x, name) {
  if (!all(is.finite(x))) {
    where <- which(!is.finite(x))[1]
    fail(name, " must be finite (", format(x[where]), " at element ", where, ")")
  }
}

# A single number (a whole one when whole = TRUE) in [minimum, maximum].
number <- function(x, name, minimum = -Inf, maximum = Inf, whole = FALSE) {
  if (!is.numeric(x) || length(x) != 1 || is.na(x))
    fail(name, " must be a single number, not ", deparse1(x))
  x <- as.double(x)
  if (whole && (!is.finite(x) || x != round(x)))
    fail(name, " must be a whole number, not ", format(x))
  if (x < minimum || x > maximum) {
    fail(name, " must be ",
         if (is.finite(maximum)) paste0("from ", format(minimum, scientific = FALSE), " to ",
                                        format(maximum, scientific = FALSE))
         else paste0("at least ", format(minimum)),
         ", not ", format(x))
  }
  x
}

tolerance <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1 || !is.finite(x) || x < 0)
    fail(name, " must be a single finite number >= 0, not ", deparse1(x))
  as.double(x)
}

choice <- function(x, name, allowed) {
  if (!is.character(x) || length(x) != 1 || is.na(x))
    fail(name, " must be one of ", paste0('"', allowed, '"', collapse = ", "))
  if (!x %in% allowed)
    fail(name, " must be one of ", paste0('"', allowed, '"', collapse = ", "),
         ', not "', x, '"')
  x
}

methods <- c(lattice = 0L, crude = 1L, korobov = 2L, subregion = 3L, spherical = 4L,
             tilted = 5L, auto = 6L)
classic_methods <- c("crude", "korobov", "subregion", "spherical")

# Degrees of freedom: a whole number 1..100000 or Inf (the normal).
degrees_of_freedom <- function(df, method) {
  if (missing(df) || is.null(df)) fail("df is required (use mvn_cdf for the normal)")
  if (!is.numeric(df) || length(df) != 1 || is.na(df))
    fail("df must be a single number, not ", deparse1(df))
  df <- as.double(df)
  if (df == Inf) {
    if (method %in% classic_methods)
      fail("df: method \"", method, "\" computes Student t probabilities with finite df ",
           "only; use method = \"lattice\" for the normal")
    return(df)
  }
  if (df != round(df) || df < 1 || df > 100000)
    fail("df must be a whole number from 1 to 100000, or Inf for the normal, not ",
         format(df))
  df
}

# The seed as a string of decimal digits for the compiled code, and as
# the value the result reports (a number below 2^53, else a string).
seed_value <- function(seed) {
  if (is.null(seed)) {
    # From R's own generator, so set.seed() makes the call reproducible;
    # 53 bits, so the seed reported is a number R holds exactly.
    seed <- floor(runif(1) * 2^31) * 2^22 + floor(runif(1) * 2^22)
  }
  if (is.character(seed)) {
    if (length(seed) != 1 || is.na(seed) || !grepl("^[0-9]{1,20}$", seed))
      fail("seed must be a whole number from 0 to 2^64 - 1, not ", deparse1(seed))
    text <- sub("^0+(?=.)", "", seed, perl = TRUE)
    if (nchar(text) == 20 && text > "18446744073709551615")
      fail("seed must be a whole number from 0 to 2^64 - 1, not ", seed)
    number <- as.double(text)
    return(list(text = text, report = if (number < 2^53) number else text))
  }
  seed <- number(seed, "seed", 0, 2^53, whole = TRUE)
  list(text = sprintf("%.0f", seed), report = seed)
}

threads_value <- function(threads) {
  if (is.null(threads)) return(0L)
  as.integer(number(threads, "threads", 0, 1024, whole = TRUE))
}

# A square matrix of n x n finite numbers.
square_matrix <- function(x, name, n) {
  if (!is.matrix(x)) fail(name, " must be a matrix, not ", class(x)[1])
  x <- real_values(x, name)
  if (nrow(x) != ncol(x))
    fail(name, " must be a square matrix, not ", nrow(x), " x ", ncol(x))
  if (!is.null(n) && nrow(x) != n)
    fail(name, " is ", nrow(x), " x ", ncol(x), " but the limits have ", n, " variables")
  no_nan(x, name)
  all_finite(x, name)
  x
}

# Row-major packed strictly lower triangle: element i(i-1)/2 + j for i > j
# (from 0), the mean of the two entries of the pair.
packed_correlations <- function(matrix) {
  n <- nrow(matrix)
  if (n < 2) return(double(0))
  i <- rep(2:n, 1:(n - 1))
  j <- sequence(1:(n - 1))
  (matrix[cbind(i, j)] + matrix[cbind(j, i)]) / 2
}

# The dispersion of the call: list(covariance = row-major n*n or NULL,
# correlation = packed or NULL, name = the argument the library's matrix
# errors are about).
dispersion <- function(sigma, corr, n) {
  if (!is.null(sigma) && !is.null(corr)) fail("give sigma or corr, not both")
  if (!is.null(sigma)) {
    sigma <- square_matrix(sigma, "sigma", n)
    variances <- diag(sigma)
    bad <- which(variances <= 0)
    if (length(bad))
      fail("sigma: the variance of variable ", bad[1], " is ", format(variances[bad[1]]),
           "; variances must be positive")
    scale <- sqrt(outer(variances, variances))
    asymmetric <- which(abs(sigma - t(sigma)) > 1e-10 * scale, arr.ind = TRUE)
    if (nrow(asymmetric)) {
      i <- asymmetric[1, 1]; j <- asymmetric[1, 2]
      fail("sigma is not symmetric: sigma[", i, ", ", j, "] = ", format(sigma[i, j]),
           " but sigma[", j, ", ", i, "] = ", format(sigma[j, i]))
    }
    return(list(covariance = as.double(t(sigma)), correlation = NULL, name = "sigma"))
  }
  if (is.null(corr)) return(list(covariance = NULL, correlation = double(n * (n - 1) / 2),
                                 name = "corr"))
  if (!is.matrix(corr)) {
    if (!is.numeric(corr) || length(corr) != 1)
      fail("corr must be a correlation matrix or a single correlation for every pair")
    no_nan(corr, "corr")
    return(list(covariance = NULL, correlation = rep(as.double(corr), n * (n - 1) / 2),
                name = "corr"))
  }
  corr <- square_matrix(corr, "corr", n)
  asymmetric <- which(abs(corr - t(corr)) > 1e-10, arr.ind = TRUE)
  if (nrow(asymmetric)) {
    i <- asymmetric[1, 1]; j <- asymmetric[1, 2]
    fail("corr is not symmetric: corr[", i, ", ", j, "] = ", format(corr[i, j]),
         " but corr[", j, ", ", i, "] = ", format(corr[j, i]))
  }
  off <- which(abs(diag(corr) - 1) > 1e-10)
  if (length(off))
    fail("corr must have a unit diagonal, but corr[", off[1], ", ", off[1], "] = ",
         format(corr[off[1], off[1]]))
  list(covariance = NULL, correlation = packed_correlations(corr), name = "corr")
}

# The argument each of the library's error codes is about.
code_argument <- function(code, matrix_name) {
  switch(as.character(code),
         "5" = "upper", "6" = "df", "7" = "upper and lower", "8" = "mean",
         "9" = matrix_name, "10" = matrix_name, "11" = matrix_name, "12" = matrix_name,
         "13" = matrix_name, "14" = "delta", "15" = "maxpts, abseps, releps and threads",
         "4" = "method", "19" = "p", "20" = "tail", "23" = "alpha and beta",
         "24" = "n", "25" = "dim", "26" = "count", "27" = "sd", "28" = "upper and lower",
         "29" = "maxpts", "31" = "n", "32" = "lower and upper", NULL)
}

library_error <- function(code, matrix_name) {
  message <- .Call(C_ormid_r_strerror, code)
  argument <- code_argument(code, matrix_name)
  if (is.null(argument)) fail("ormid: ", message, " (error ", code, ")")
  fail(argument, ": ", message)
}

# The R signal of an interrupt, raised after a batch was cancelled and
# everything of the compiled code released: handlers of class "interrupt"
# see it, and without one the evaluation returns to the top level as on
# any interrupt.
signal_interrupt <- function() {
  condition <- structure(class = c("interrupt", "condition"),
                         list(message = "ormid: batch cancelled by an interrupt", call = NULL))
  signalCondition(condition)
  invokeRestart("abort")
}
