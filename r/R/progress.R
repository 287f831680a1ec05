# A text progress bar for long batches, drawn from the library's progress
# callback (on R's thread) once a batch has run for a second.
progress_bar <- function(delay = getOption("ormid.progress_delay", 1)) {
  start <- proc.time()[["elapsed"]]
  bar <- NULL
  list(
    update = function(done, total) {
      if (is.null(bar)) {
        if (proc.time()[["elapsed"]] - start < delay || done >= total) return(invisible())
        bar <<- txtProgressBar(min = 0, max = total, style = 3, file = stderr())
      }
      setTxtProgressBar(bar, done)
    },
    close = function() if (!is.null(bar)) close(bar))
}
