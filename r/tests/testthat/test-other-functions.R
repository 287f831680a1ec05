test_that("quantiles invert the probability and match closed forms", {
  n <- 3
  for (p in c(0.5, 0.9, 0.99)) {
    expect_equal(as.numeric(mvn_quantile(p, corr = diag(n), tail = "lower", seed = 1,
                                         abseps = 1e-7)), qnorm(p^(1 / n)), tolerance = 1e-5)
    expect_equal(as.numeric(mvn_quantile(p, corr = diag(n), tail = "upper", seed = 1,
                                         abseps = 1e-7)), qnorm(1 - p^(1 / n)), tolerance = 1e-5)
    expect_equal(as.numeric(mvn_quantile(p, corr = diag(n), tail = "both", seed = 1,
                                         abseps = 1e-7)), qnorm((1 + p^(1 / n)) / 2),
                 tolerance = 1e-5)
  }
  # One variable with a mean and a scale, and Student t.
  expect_equal(as.numeric(mvn_quantile(0.8, sigma = matrix(4), mean = 1, seed = 1,
                                       abseps = 1e-8)), qnorm(0.8, 1, 2), tolerance = 1e-6)
  expect_equal(as.numeric(mvn_quantile(0.8, corr = matrix(1), df = 5, seed = 1,
                                       abseps = 1e-8)), qt(0.8, 5), tolerance = 1e-6)
  # A Dunnett-type value: the probability at q is p (one-factor integral).
  corr <- matrix(0.5, 4, 4) + diag(0.5, 4)
  q <- mvn_quantile(c(0.95, 0.99), corr = corr, tail = "both", seed = 2, abseps = 1e-6)
  expect_s3_class(q, "ormid_quantile")
  expect_length(attr(q, "probability"), 2)
  for (k in 1:2) {
    expect_equal(one_factor_normal(rep(q[[k]], 4), 0.5, rep(-q[[k]], 4)),
                 c(0.95, 0.99)[k], tolerance = 1e-5)
  }
  expect_output(print(q[1]), "ormid quantile")
})

test_that("bivariate probabilities match the closed form and the integral", {
  r <- c(-0.9, -0.5, 0, 0.5, 0.9)
  expect_equal(bvn_cdf(c(0, 0), corr = r), orthant_2(r), tolerance = 1e-14)
  expect_equal(bvt_cdf(c(0, 0), corr = r, df = 4), orthant_2(r), tolerance = 1e-14)
  points <- rbind(c(1, 2), c(-0.5, 0.3), c(2, -1))
  expected <- mapply(function(x, y, rr) bvn_reference(x, y, rr), points[, 1], points[, 2],
                     c(0.3, -0.7, 0.95))
  expect_equal(bvn_cdf(points, corr = c(0.3, -0.7, 0.95)), expected, tolerance = 1e-10)
  # Means, scales and lower limits: the rectangle by inclusion-exclusion.
  m <- c(1, -1); s <- c(2, 0.5)
  a <- c(-1, -2); b <- c(2, 0)
  z <- function(x) (x - m) / s
  F <- function(x, y) bvn_reference(z(c(x, y))[1], z(c(x, y))[2], 0.4)
  expect_equal(bvn_cdf(b, a, corr = 0.4, mean = m, sd = s),
               F(b[1], b[2]) - F(a[1], b[2]) - F(b[1], a[2]) + F(a[1], a[2]), tolerance = 1e-10)
  # Student t: the one-factor integral, the margin, and df = Inf the normal.
  expect_equal(bvt_cdf(c(1, 0.5), c(-1, -2), corr = 0.6, df = 3),
               one_factor_t(c(1, 0.5), 0.6, 3, c(-1, -2)), tolerance = 1e-9)
  expect_equal(bvt_cdf(c(1, Inf), c(-1, -Inf), corr = -0.4, df = 3), pt(1, 3) - pt(-1, 3),
               tolerance = 1e-12)
  expect_equal(bvt_cdf(c(1, 0.5), corr = 0.3, df = Inf), bvn_cdf(c(1, 0.5), corr = 0.3))
})

test_that("Gauss rules integrate the moments of their densities", {
  moments <- list(
    jacobi = function(k, a, b) beta(a + 1 + k, b + 1) / beta(a + 1, b + 1),
    laguerre = function(k, a, b) gamma(a + 1 + k) / gamma(a + 1),
    hermite = function(k, a, b) if (k %% 2) 0 else gamma((a + 1 + k) / 2) / gamma((a + 1) / 2))
  cases <- list(list("jacobi", 5, 0.5, 1.5, 9, "jacobi"), list("radau", 4, 0, 2, 8, "jacobi"),
                list("lobatto", 3, 1, 0, 7, "jacobi"), list("laguerre", 6, 1.5, 0, 11, "laguerre"),
                list("radau_laguerre", 4, 0.5, 0, 8, "laguerre"), list("hermite", 5, 0, 0, 9, "hermite"),
                list("hermite", 4, 2, 0, 7, "hermite"))
  for (case in cases) {
    rule <- gauss_rule(case[[1]], case[[2]], alpha = case[[3]], beta = case[[4]])
    expect_named(rule, c("node", "weight"))
    expect_false(is.unsorted(rule$node))
    for (k in 0:case[[5]]) {
      expect_equal(sum(rule$weight * rule$node^k), moments[[case[[6]]]](k, case[[3]], case[[4]]),
                   tolerance = 1e-10, info = paste(case[[1]], k))
    }
  }
  expect_equal(gauss_rule("lobatto", 1)$weight * 6, c(1, 4, 1))
  expect_equal(nrow(gauss_rule("jacobi", 0)), 0)
  expect_equal(gauss_rule("radau", 0)$weight, 1)
})

test_that("Sobol points: first points, one point per cell, skip and shape", {
  expect_identical(sobol(2, 3), rbind(c(0.5, 0.5), c(0.25, 0.75), c(0.75, 0.25)))
  points <- sobol(6, 2^10 - 1)
  expect_identical(dim(points), c(1023L, 6L))
  for (j in 1:6) {
    # The first 2^m - 1 points and 0 fill every cell of width 2^-m once.
    expect_identical(sort(c(0, points[, j])), (0:1023) / 1024)
  }
  expect_identical(sobol(3, 5, skip = 100), sobol(3, 105)[101:105, ])
  expect_identical(dim(sobol(4, 0)), c(0L, 4L))
})
