# Gradients of log P against central differences of independent values:
# the bivariate functions (deterministic, accurate to about 1e-15) and the
# one-factor integral.

central <- function(f, x, h = 1e-5) {
  vapply(seq_along(x), function(i) {
    up <- x; up[i] <- up[i] + h
    down <- x; down[i] <- down[i] - h
    (f(up) - f(down)) / (2 * h)
  }, 0)
}

test_that("the normal gradient matches differences of the bivariate function", {
  upper <- c(1, 0.5); lower <- c(-1, -2); mean <- c(0.2, -0.1)
  sigma <- matrix(c(2, 0.6, 0.6, 1), 2)
  logp <- function(upper = c(1, 0.5), lower = c(-1, -2), mean = c(0.2, -0.1), s = c(2, 0.6, 1)) {
    log(bvn_cdf(upper, lower, corr = s[2] / sqrt(s[1] * s[3]), mean = mean,
                sd = sqrt(c(s[1], s[3]))))
  }
  r <- mvn_logcdf(upper, lower, mean = mean, sigma = sigma, gradient = TRUE, seed = 1)
  g <- attr(r, "gradient")
  expect_equal(as.numeric(r), logp(), tolerance = 1e-6)
  expect_equal(g$upper, central(function(x) logp(upper = x), upper), tolerance = 1e-5)
  expect_equal(g$lower, central(function(x) logp(lower = x), lower), tolerance = 1e-5)
  expect_equal(g$mean, central(function(x) logp(mean = x), mean), tolerance = 1e-5)
  d_s <- central(function(x) logp(s = x), c(2, 0.6, 1))
  expect_equal(g$sigma, matrix(c(d_s[1], d_s[2], d_s[2], d_s[3]), 2), tolerance = 1e-5)
  # Errors come with the same shapes.
  expect_identical(lengths(attr(r, "gradient_error")), lengths(g))
})

test_that("t gradients by rows, and the one-factor normal in three variables", {
  upper <- rbind(c(1, 0.5), c(0.3, 2))
  r <- mvt_logcdf(upper, lower = -1, corr = 0.4, df = 4, gradient = TRUE, seed = 2)
  g <- attr(r, "gradient")
  expect_identical(dim(g$upper), c(2L, 2L))
  expect_identical(dim(g$corr), c(2L, 2L, 2L))
  for (k in 1:2) {
    f <- function(b) log(bvt_cdf(b, -1, corr = 0.4, df = 4))
    expect_equal(g$upper[k, ], central(f, upper[k, ]), tolerance = 1e-5)
    d_rho <- (log(bvt_cdf(upper[k, ], -1, corr = 0.4 + 1e-5, df = 4)) -
              log(bvt_cdf(upper[k, ], -1, corr = 0.4 - 1e-5, df = 4))) / 2e-5
    expect_equal(g$corr[1, 2, k], d_rho, tolerance = 1e-5)
  }
  # Moving every limit and the mean together changes nothing.
  expect_equal(g$mean, -(g$upper + g$lower), tolerance = 1e-12)
  b <- c(0.5, 1, -0.2)
  corr <- matrix(0.3, 3, 3) + diag(0.7, 3)
  r3 <- mvn_logcdf(b, corr = corr, gradient = TRUE, seed = 3, releps = 1e-6)
  reference <- central(function(x) log(one_factor_normal(x, 0.3)), b, h = 1e-4)
  expect_equal(attr(r3, "gradient")$upper, reference, tolerance = 1e-4)
})

test_that("gradient arguments are checked", {
  expect_error(mvn_logcdf(c(0, 0), gradient = NA), "gradient must be TRUE or FALSE")
  expect_error(mvt_logcdf(c(0, 0), df = 3, delta = 1, gradient = TRUE),
               "delta: gradients are computed for the central t only")
})
