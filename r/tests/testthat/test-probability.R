test_that("orthants and one-factor rectangles match closed forms and integrals", {
  # Trivariate orthant with correlations 1/2 is 1/4; with r_ij = r it is
  # 1/8 + 3 asin(r) / (4 pi).
  for (r in c(-0.3, 0.2, 0.5, 0.9)) {
    p <- mvn_cdf(c(0, 0, 0), corr = r, seed = 1, abseps = 1e-6)
    expect_lt(abs(p - (1 / 8 + 3 * asin(r) / (4 * pi))), max(attr(p, "error"), 1e-6) * 2)
    expect_equal(attr(p, "status"), 0L)
  }
  cases <- list(list(b = c(1, 0.5, 2, -0.3), a = c(-1, -2, 0, -Inf), rho = 0.4),
                list(b = c(2, 2, 2, 2, 2, 2), a = rep(-Inf, 6), rho = 0.7),
                list(b = c(0.3, 1.2), a = c(-0.5, -0.1), rho = 0.1))
  for (case in cases) {
    n <- length(case$b)
    corr <- matrix(case$rho, n, n) + diag(1 - case$rho, n)
    p <- mvn_cdf(case$b, case$a, corr = corr, seed = 2, abseps = 1e-6)
    expect_lt(abs(p - one_factor_normal(case$b, case$rho, case$a)), 3 * attr(p, "error") + 1e-7)
    q <- mvt_cdf(case$b, case$a, corr = corr, df = 4, seed = 2, abseps = 1e-6)
    expect_lt(abs(q - one_factor_t(case$b, case$rho, 4, case$a)), 3 * attr(q, "error") + 1e-7)
  }
})

test_that("mean and covariance are applied as X = mean + D T", {
  sd <- c(2, 0.5, 1.5)
  corr <- matrix(c(1, 0.3, 0.3, 0.3, 1, 0.3, 0.3, 0.3, 1), 3)
  sigma <- corr * outer(sd, sd)
  mean <- c(1, -1, 0.5)
  upper <- c(2, 0, 3)
  lower <- c(-1, -2, -Inf)
  p <- mvn_cdf(upper, lower, mean = mean, sigma = sigma, seed = 3, abseps = 1e-6)
  reference <- one_factor_normal((upper - mean) / sd, 0.3, (lower - mean) / sd)
  expect_lt(abs(p - reference), 3e-6)
  # Student t: sigma is the scale matrix.
  p <- mvt_cdf(upper, lower, mean = mean, sigma = sigma, df = 6, seed = 3, abseps = 1e-6)
  expect_lt(abs(p - one_factor_t((upper - mean) / sd, 0.3, 6, (lower - mean) / sd)), 3e-6)
  # One variable: the univariate distributions.
  expect_equal(as.numeric(mvn_cdf(1.3, mean = 0.4, sigma = matrix(4), seed = 1)),
               pnorm(1.3, 0.4, 2), tolerance = 1e-12)
  expect_equal(as.numeric(mvt_cdf(1.3, -0.2, df = 3, seed = 1)), pt(1.3, 3) - pt(-0.2, 3),
               tolerance = 1e-10)
})

test_that("every method of mvt_cdf agrees with the integral within its error", {
  corr <- matrix(0.5, 3, 3) + diag(0.5, 3)
  reference <- one_factor_t(c(1, 1.5, 0.5), 0.5, 4, c(-1, -Inf, -0.5))
  for (method in c("lattice", "crude", "korobov", "subregion", "spherical")) {
    p <- mvt_cdf(c(1, 1.5, 0.5), c(-1, -Inf, -0.5), corr = corr, df = 4, method = method,
                 abseps = 1e-3, seed = 5)
    expect_lt(abs(p - reference), 2 * attr(p, "error") + 1e-12)
  }
  # Non-central t in one variable: P(T <= x) with pt's ncp.
  expect_equal(as.numeric(mvt_cdf(1.5, df = 7, delta = 0.8, seed = 1, abseps = 1e-7)),
               pt(1.5, 7, ncp = 0.8), tolerance = 1e-6)
})

test_that("matrices hold one rectangle per row and vectors recycle by row", {
  corr <- matrix(c(1, 0.5, 0.5, 1), 2)
  upper <- rbind(c(0, 0), c(1, 2), c(Inf, 0.5))
  p <- mvn_cdf(upper, corr = corr, seed = 4, abseps = 1e-8)
  expect_length(p, 3)
  reference <- c(orthant_2(0.5), bvn_reference(1, 2, 0.5), pnorm(0.5))
  expect_equal(as.numeric(p), reference, tolerance = 1e-8)
  expect_length(attr(p, "error"), 3)
  expect_length(attr(p, "message"), 3)
  # A vector of lower limits applies to every row, a single number to
  # every element; a one-row matrix to every rectangle.
  lower <- c(-1, -0.5)
  by_vector <- mvn_cdf(upper, lower, corr = corr, seed = 4)
  by_matrix <- mvn_cdf(upper, matrix(lower, 3, 2, byrow = TRUE), corr = corr, seed = 4)
  by_row <- mvn_cdf(upper, matrix(lower, 1), corr = corr, seed = 4)
  expect_identical(as.numeric(by_vector), as.numeric(by_matrix))
  expect_identical(as.numeric(by_row), as.numeric(by_matrix))
  expect_identical(as.numeric(mvn_cdf(c(1, 1, 1), -1, seed = 9)),
                   as.numeric(mvn_cdf(c(1, 1, 1), c(-1, -1, -1), seed = 9)))
  # Means by row; upper as a vector with a matrix of lower limits.
  means <- rbind(c(0, 0), c(1, 1))
  p <- mvn_cdf(c(1, 1), lower = rbind(c(-1, -1), c(0, 0)), mean = means, seed = 4,
               abseps = 1e-8)
  expect_equal(as.numeric(p), c((pnorm(1) - pnorm(-1))^2, (pnorm(0) - pnorm(-1))^2), tolerance = 1e-8)
  # A single upper limit takes its length from the matrix.
  expect_equal(as.numeric(mvn_cdf(0, corr = diag(4), seed = 1)), 1 / 16, tolerance = 1e-12)
  # No rows: no values.
  expect_length(mvn_cdf(matrix(0, 0, 3), seed = 1), 0)
  # Empty and degenerate rectangles.
  expect_identical(as.numeric(mvn_cdf(c(1, 1), c(1, -1), seed = 1)), 0)
  expect_equal(as.numeric(mvn_cdf(c(Inf, Inf), corr = corr, seed = 1)), 1)
})

test_that("properties: bounds, monotone in the limits, symmetric, perfect correlation", {
  corr <- matrix(c(1, -0.4, 0.2, -0.4, 1, 0.3, 0.2, 0.3, 1), 3)
  steps <- cbind(seq(-2, 2, by = 0.5), 0.5, 1)
  p <- as.numeric(mvn_cdf(steps, corr = corr, seed = 8, abseps = 1e-7))
  expect_true(all(p >= 0 & p <= 1))
  expect_true(all(diff(p) > 0))
  # X and -X have the same law: P(X <= b) = P(X >= -b).
  b <- c(0.4, -0.2, 1)
  expect_equal(as.numeric(mvn_cdf(b, corr = corr, seed = 8, abseps = 1e-7)),
               as.numeric(mvn_cdf(Inf, -b, corr = corr, seed = 8, abseps = 1e-7)),
               tolerance = 1e-6)
  # Perfectly correlated variables (a singular matrix) are accepted.
  expect_equal(as.numeric(mvn_cdf(c(0.5, 1), corr = matrix(1, 2, 2), seed = 1)),
               pnorm(0.5), tolerance = 1e-6)
})

test_that("results print and convert to plain numbers", {
  p <- mvn_cdf(rbind(c(0, 0), c(1, 1)), corr = 0.5, seed = 1)
  expect_s3_class(p, "ormid_result")
  expect_null(attributes(as.numeric(p)))
  expect_identical(attr(p, "seed"), 1)
  expect_match(attr(p, "message")[1], "meets the tolerance")
  expect_output(print(p), "2 values, seed 1")
  expect_output(print(p[2]), "status 0: the error estimate meets")
  expect_identical(attr(p[2], "error"), attr(p, "error")[2])
  low <- mvt_cdf(c(2, 2, 2, 2, 2), corr = 0.3, df = 3, maxpts = 100, abseps = 0, seed = 1)
  expect_equal(attr(low, "status"), 1L)
  expect_match(attr(low, "message"), "budget ran out")
})
