test_that("log-probabilities match the logs of closed forms and integrals, far tails too", {
  r <- c(-0.5, 0.5)
  # Bivariate orthants at -8 and -12: the bivariate function's log, and
  # the one-factor integral for a positive correlation.
  for (method in c("tilted", "auto")) {
    p <- mvn_logcdf(rbind(c(-8, -8), c(-12, -12)), corr = 0.5, method = method, seed = 3)
    reference <- log(bvn_cdf(rbind(c(-8, -8), c(-12, -12)), corr = 0.5))
    expect_lt(max(abs(as.numeric(p) - reference)), 1e-3)
    expect_s3_class(p, "ormid_log_result")
  }
  # Three variables at log P near -32: relative accuracy, checked against
  # the one-factor integral with the log taken after integrating.
  b <- c(-5.5, -5, -6)
  corr <- matrix(0.4, 3, 3) + diag(0.6, 3)
  reference <- one_factor_log_normal(b, 0.4)
  p <- mvn_logcdf(b, corr = corr, method = "tilted", seed = 4, abseps = 1e-5)
  expect_lt(abs(as.numeric(p) - reference), 3 * attr(p, "error") + 1e-9)
  expect_identical(attr(p, "method"), "tilted")
  # Student t by the lattice method: the log of the probability.
  q <- mvt_logcdf(c(1, 0.5), c(-1, -2), corr = 0.6, df = 3, seed = 5)
  expect_equal(as.numeric(q), log(one_factor_t(c(1, 0.5), 0.6, 3, c(-1, -2))),
               tolerance = 1e-8)
  expect_identical(attr(q, "method"), "lattice")
  # An empty rectangle has log P = -Inf.
  expect_identical(as.numeric(mvn_logcdf(c(1, 1), c(1, -1), seed = 1)), -Inf)
  expect_output(print(p), "ormid log-probability")
})

test_that("truncated draws lie in the rectangle and have the truncated moments", {
  # One variable: the truncated normal's mean and variance in closed form.
  a <- 0.5; b <- 2; m <- 1; s <- 1.5
  x <- truncated_rvs(20000, lower = a, upper = b, mean = m, sigma = matrix(s^2), seed = 6)
  alpha <- (a - m) / s; beta <- (b - m) / s; Z <- pnorm(beta) - pnorm(alpha)
  mu <- m + s * (dnorm(alpha) - dnorm(beta)) / Z
  variance <- s^2 * (1 + (alpha * dnorm(alpha) - beta * dnorm(beta)) / Z -
                     ((dnorm(alpha) - dnorm(beta)) / Z)^2)
  expect_true(all(x >= a & x <= b))
  expect_lt(abs(mean(x) - mu), 4 * sqrt(variance / 20000))
  expect_lt(abs(var(as.numeric(x)) / variance - 1), 0.05)
  # Far in the tail of a correlated pair the draws still come, inside.
  y <- truncated_rvs(500, lower = c(4, 4), corr = matrix(c(1, 0.5, 0.5, 1), 2), seed = 7)
  expect_identical(dim(y), c(500L, 2L))
  expect_true(all(y >= 4))
  expect_gt(attr(y, "acceptance"), 0.1)
  # Student t, and the first draws of a longer run are the same.
  t5 <- truncated_rvs(50, lower = c(-1, 0), upper = c(1, Inf), corr = 0.3, df = 5, seed = 8)
  expect_true(all(t5[, 1] >= -1 & t5[, 1] <= 1 & t5[, 2] >= 0))
  expect_identical(truncated_rvs(20, lower = c(-1, 0), upper = c(1, Inf), corr = 0.3, df = 5,
                                 seed = 8), t5[1:20, , drop = FALSE],
                   ignore_attr = TRUE)
  expect_identical(dim(truncated_rvs(0, lower = c(0, 0), seed = 1)), c(0L, 2L))
})

test_that("log-probabilities and draws refuse bad input by name", {
  cases <- list(
    list(quote(mvn_logcdf(c(0, NA))), "upper must not be NA"),
    list(quote(mvn_logcdf(c(0, 0), method = "crude")), "computes Student t probabilities only"),
    list(quote(mvt_logcdf(c(0, 0))), "df is required"),
    list(quote(mvt_logcdf(c(0, 0), df = 1e6)), "df must be a whole number"),
    list(quote(truncated_rvs(-1, lower = c(0, 0))), "n must be from 0"),
    list(quote(truncated_rvs(10, lower = c(1, 0), upper = c(0, 1))), "lower is above upper"),
    list(quote(truncated_rvs(10, lower = matrix(0, 2, 2))), "lower must be a vector"),
    list(quote(truncated_rvs(10, lower = c(0, NaN))), "lower must not be NA"),
    list(quote(truncated_rvs(10, lower = c(0, 0), df = 0.5)), "df must be a whole number"),
    list(quote(truncated_rvs(10, lower = c(0, 0), sigma = matrix(c(1, 2, 2, 1), 2))),
         "sigma: matrix is not positive semidefinite"),
    list(quote(truncated_rvs(10, lower = c(0, 0, 0), sigma = diag(2))),
         "lower has length 3 but sigma is 2 x 2"))
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], info = deparse1(case[[1]]))
})
