# A long batch stops when R's interrupt flag is raised: the progress
# callback asks the library to cancel, and the interrupt reaches R only
# after the library has returned.

long_rows <- function(rows) matrix(runif(rows * 8, 0.5, 2), rows, 8)

test_that("a cancelled batch signals an interrupt and leaves the package usable", {
  old <- options(ormid.test_cancel_after = 0L)
  on.exit(options(old))
  caught <- tryCatch(mvn_cdf(long_rows(50), corr = 0.3, seed = 1, abseps = 0, maxpts = 1e5,
                             threads = 1),
                     interrupt = function(condition) condition)
  expect_s3_class(caught, "interrupt")
  options(old)
  p <- mvn_cdf(c(0, 0, 0), corr = 0.5, seed = 1, abseps = 1e-6)
  expect_equal(as.numeric(p), 0.25, tolerance = 1e-5)
})

test_that("SIGINT stops a long batch in another R process promptly", {
  skip_on_os("windows")
  rscript <- file.path(R.home("bin"), "Rscript")
  script <- tempfile(fileext = ".R")
  marker <- tempfile()
  writeLines(c(
    sprintf('library(ormid, lib.loc = "%s")', dirname(find.package("ormid"))),
    sprintf('marker <- "%s"', marker),
    "upper <- matrix(runif(400 * 10, 0.5, 2), 400, 10)",
    "writeLines(as.character(Sys.getpid()), marker)",
    "start <- Sys.time()",
    "out <- tryCatch(mvn_cdf(upper, corr = 0.3, seed = 1, abseps = 0, maxpts = 1e6, threads = 1),",
    "                interrupt = function(e) 'interrupted')",
    "cat(if (identical(out, 'interrupted')) 'interrupted' else 'finished',",
    "    format(as.numeric(Sys.time() - start, units = 'secs')), '\\n')"), script)
  output <- tempfile()
  process <- system2(rscript, c("--vanilla", script), stdout = output, stderr = output,
                     wait = FALSE)
  deadline <- Sys.time() + 30
  while (!file.exists(marker) && Sys.time() < deadline) Sys.sleep(0.05)
  skip_if_not(file.exists(marker), "the R process did not start")
  Sys.sleep(0.5)  # the batch is running now (it takes far longer)
  pid <- as.integer(readLines(marker))
  tools::pskill(pid, tools::SIGINT)
  deadline <- Sys.time() + 30
  repeat {
    text <- if (file.exists(output)) readLines(output, warn = FALSE) else character()
    if (any(grepl("interrupted|finished", text)) || Sys.time() > deadline) break
    Sys.sleep(0.1)
  }
  expect_true(any(grepl("^interrupted", text)), info = paste(text, collapse = "\n"))
})

test_that("a batch draws a progress bar from the library's callback", {
  old <- options(ormid.progress_delay = 0)
  on.exit(options(old))
  shown <- capture.output(type = "message", {
    p <- mvn_cdf(long_rows(30), corr = 0.3, seed = 1, abseps = 0, maxpts = 2e5, threads = 1,
                 progress = TRUE)
  })
  expect_length(p, 30)
  expect_match(paste(shown, collapse = ""), "%")
  quiet <- capture.output(type = "message",
                          invisible(mvn_cdf(long_rows(5), corr = 0.3, seed = 1,
                                            progress = FALSE)))
  expect_length(quiet, 0)
})
