test_that("seed NULL draws from R's generator, so set.seed reproduces a call", {
  upper <- rbind(c(1, 0.5, 2), c(0, 0, 0))
  set.seed(11)
  first <- mvn_cdf(upper, corr = 0.4)
  set.seed(11)
  second <- mvn_cdf(upper, corr = 0.4)
  expect_identical(first, second)
  third <- mvn_cdf(upper, corr = 0.4)
  expect_false(identical(attr(first, "seed"), attr(third, "seed")))
  # The seed reported reproduces the numbers.
  again <- mvn_cdf(upper, corr = 0.4, seed = attr(first, "seed"))
  expect_identical(as.numeric(again), as.numeric(first))
  set.seed(11)
  q1 <- mvn_quantile(0.9, corr = diag(3) * 0.5 + 0.5)
  set.seed(11)
  expect_identical(q1, mvn_quantile(0.9, corr = diag(3) * 0.5 + 0.5))
})

test_that("results do not depend on the threads; seeds as numbers and strings agree", {
  i <- 0:29
  lower <- cbind(-1 + 0.1 * (i %% 7), -0.5, -2 + 0.05 * i)
  upper <- lower + 1.5
  one <- mvn_cdf(upper, lower, corr = 0.3, seed = 5, threads = 1)
  four <- mvn_cdf(upper, lower, corr = 0.3, seed = 5, threads = 4)
  expect_identical(as.numeric(one), as.numeric(four))
  expect_identical(attr(one, "error"), attr(four, "error"))
  by_string <- mvn_cdf(upper, lower, corr = 0.3, seed = "5")
  expect_identical(as.numeric(by_string), as.numeric(one))
  # Seeds beyond 2^53 as strings, reported as given.
  big <- mvn_cdf(c(1, 1), corr = 0.2, seed = "18446744073709551615")
  expect_identical(attr(big, "seed"), "18446744073709551615")
  # Different seeds give different estimates.
  expect_false(identical(as.numeric(mvn_cdf(c(1, 1, 1), corr = 0.3, seed = 1)),
                         as.numeric(mvn_cdf(c(1, 1, 1), corr = 0.3, seed = 2))))
})
