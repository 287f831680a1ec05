# The cost of the R layer per call: mvn_cdf for one small rectangle against
# the library's batch call for the same rectangle made straight from C
# (the package's context, seed 0, the default options), in one run.
#
# usage: Rscript overhead.R [REPEATS]   (with the package installed)
library(ormid)
args <- commandArgs(trailingOnly = TRUE)
repeats <- if (length(args)) as.integer(args[1]) else 2000L

per_call <- function(expression, repeats) {
  start <- proc.time()[["elapsed"]]
  for (i in seq_len(repeats)) eval(expression)
  (proc.time()[["elapsed"]] - start) / repeats
}

rows <- list()
for (n in c(1, 2, 3, 5)) {
  upper <- seq(0.5, 1.5, length.out = n)
  rho <- rep(0.3, n * (n - 1) / 2)
  c_time <- .Call(ormid:::C_ormid_r_call_overhead, as.integer(n), upper, rho, repeats)
  call <- bquote(mvn_cdf(.(upper), corr = 0.3, seed = 0))
  eval(call)  # warm: the context and its worker states exist from now on
  r_time <- per_call(call, repeats)
  rows[[length(rows) + 1]] <- data.frame(
    n = n, c_us = 1e6 * c_time, r_us = 1e6 * r_time, overhead_us = 1e6 * (r_time - c_time),
    ratio = r_time / c_time)
}
table <- do.call(rbind, rows)
print(table, digits = 3, row.names = FALSE)
bvn <- per_call(quote(bvn_cdf(c(0.5, 1), corr = 0.3)), repeats)
cat(sprintf("bvn_cdf, one rectangle: %.1f us per call\n", 1e6 * bvn))
