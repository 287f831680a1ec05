# The same calls as fixtures/python_values.py, with the same seeds: the R
# package must give the Python package's numbers to the bit.

# rho^|i - j| by repeated products in doubles, as the Python script forms
# it (pow may round a power differently from a product, and cumprod
# multiplies in extended precision).
band <- function(n, rho) {
  powers <- Reduce(function(a, b) a * b, rep(rho, n - 1), 1, accumulate = TRUE)
  matrix(powers[abs(outer(seq_len(n), seq_len(n), "-")) + 1], n, n)
}

many_rows <- function() {
  i <- 0:39
  j <- 0:4
  lower <- -1.5 + 0.1 * (outer(i * 7, j * 3, "+") %% 11)
  list(lower = lower, upper = lower + 0.5 + 0.2 * (outer(i, j, "+") %% 9))
}

r_cases <- function() {
  sd <- c(1, 2, 0.5, 1.5, 1)
  cov5 <- band(5, 0.6) * outer(sd, sd)
  rows <- many_rows()
  classic <- function(method) {
    mvt_cdf(c(1, 1.5, 0.5), c(-1, -Inf, -0.5), corr = band(3, 0.5), df = 4, method = method,
            seed = 5, abseps = 1e-3, maxpts = 200000)
  }
  equal <- matrix(0.5, 4, 4) + diag(0.5, 4)
  list(
    orthant = mvn_cdf(c(0, 0, 0), corr = 0.5, seed = 1),
    mean_cov = mvn_cdf(rbind(c(1, 2), c(3, 4)), mean = c(1, 2),
                       sigma = matrix(c(4, 1, 1, 1), 2), seed = 7),
    five = mvn_cdf(c(1.5, 2, 0.5, 2, 1), c(-1, -2, -0.5, -1, -Inf),
                   mean = c(0.2, -0.1, 0, 0.4, 0.1), sigma = cov5, seed = 42, abseps = 1e-5),
    rows = mvn_cdf(rows$upper, rows$lower, corr = band(5, 0.5), seed = 11, threads = 3),
    row_means = mvn_cdf(rows$upper, rows$lower, mean = 0.1 * rows$lower,
                        corr = band(5, -0.3), seed = 12),
    t_lattice = mvt_cdf(c(1, 0.5, 2), c(-1, -Inf, -2), corr = band(3, 0.4), df = 5, seed = 3),
    t_noncentral = mvt_cdf(c(1, 2), corr = 0.3, df = 7, delta = c(0.5, -0.2), seed = 4),
    t_crude = classic("crude"), t_korobov = classic("korobov"),
    t_subregion = classic("subregion"), t_spherical = classic("spherical"),
    big_seed = mvn_cdf(c(0.5, 1, 1.5), corr = 0.2, seed = "18446744073709551615"),
    dunnett = mvn_quantile(0.95, corr = equal, tail = "both", df = 45, seed = 1),
    quantiles = mvn_quantile(c(0.9, 0.95), sigma = 2 * band(3, 0.5), tail = "lower",
                             mean = c(0.1, 0.2, 0.3), seed = 2),
    log_tilted = mvn_logcdf(rbind(c(-6, -5, -7), c(-1, -2, -3)), corr = band(3, 0.5),
                            method = "tilted", seed = 8),
    log_auto_t = mvt_logcdf(rbind(c(-3, -4), c(1, 2)), mean = c(0.5, 0), df = 6,
                            sigma = matrix(c(2, 0.6, 0.6, 1), 2), method = "auto", seed = 9),
    truncated = draws(truncated_rvs(5, lower = c(1, -Inf, 0), upper = c(3, 0, 2),
                                    mean = c(0.5, 0, 0), sigma = band(3, 0.4), df = 5,
                                    seed = 10)))
}

# Draws as values row by row, with error 0 and status 0.
draws <- function(x) {
  structure(as.numeric(t(x)), error = double(length(x)), status = integer(length(x)))
}

python_values <- function() {
  script <- test_path("fixtures", "python_values.py")
  python <- Sys.getenv("ORMID_PYTHON", "/usr/bin/python3")
  package <- Sys.getenv("ORMID_PYTHON_PACKAGE")
  if (nzchar(package) && file.exists(python)) {
    output <- suppressWarnings(system2(python, script, stdout = TRUE, stderr = FALSE,
                                       env = paste0("PYTHONPATH=", shQuote(package))))
    # With the package given, its numbers are what the test compares with:
    # a script that fails is a failure, not a reason to fall back.
    if (!is.null(attr(output, "status")) || !length(output))
      stop("the Python package could not compute the reference values: ",
           paste(output, collapse = "\n"), call. = FALSE)
    return(list(lines = output, source = "python"))
  }
  list(lines = readLines(test_path("fixtures", "python_values.txt")), source = "fixture")
}

test_that("the same seed gives the Python package's numbers to the bit", {
  python <- python_values()
  table <- read.table(text = python$lines, col.names = c("case", "index", "value", "error",
                                                         "status"),
                      colClasses = c("character", "integer", "character", "character",
                                     "integer"))
  ours <- r_cases()
  expect_setequal(unique(table$case), names(ours))
  for (case in names(ours)) {
    expected <- table[table$case == case, ]
    got <- ours[[case]]
    info <- paste(case, "against", python$source)
    expect_identical(as.numeric(got), as.numeric(expected$value), info = info)
    expect_identical(attr(got, "error"), as.numeric(expected$error), info = info)
    expect_identical(attr(got, "status"), expected$status, info = info)
  }
})
