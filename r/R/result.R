# Results: the estimates as a numeric vector, with their evidence as
# attributes (error, status, message, seed), so that as.numeric() gives the
# plain values.

status_messages <- c(
  "0" = "the error estimate meets the tolerance",
  "1" = "the evaluation budget ran out before the tolerance was met",
  "4" = "not computed: the batch was cancelled before this row started",
  "5" = "not computed: invalid input in this row")

describe_status <- function(status) {
  if (all(status == 0L)) return(rep.int(status_messages[[1]], length(status)))
  known <- status_messages[as.character(status)]
  known[is.na(known)] <- paste("unknown status", status[is.na(known)])
  unname(known)
}

new_result <- function(value, error, status, evaluations, seed, class = NULL, ...) {
  structure(value, error = error, status = status, evaluations = evaluations,
            message = describe_status(status), seed = seed, ...,
            class = c(class, "ormid_result"))
}

per_element <- c("error", "status", "evaluations", "message", "probability", "method")

`[.ormid_result` <- function(x, i) {
  kept <- attributes(x)
  out <- unclass(x)[i]
  for (name in intersect(per_element, names(kept))) attr(out, name) <- kept[[name]][i]
  for (name in c("seed", "class")) attr(out, name) <- kept[[name]]
  out
}

format.ormid_result <- function(x, digits = getOption("digits"), ...) {
  value <- as.numeric(x)
  paste0(format(value, digits = digits), " (error ",
         format(attr(x, "error"), digits = 2), ", status ", attr(x, "status"), ")")
}

print.ormid_result <- function(x, digits = getOption("digits"), ...) {
  what <- if (inherits(x, "ormid_quantile")) "quantile"
          else if (inherits(x, "ormid_log_result")) "log-probability" else "probability"
  if (length(x) == 1) {
    cat(sprintf("ormid %s %s\n  error %s, status %d: %s\n  seed %s\n", what,
                format(as.numeric(x), digits = digits), format(attr(x, "error"), digits = 3),
                attr(x, "status"), attr(x, "message"), format(attr(x, "seed"),
                                                               scientific = FALSE)))
  } else {
    cat(sprintf("ormid %s: %d values, seed %s\n", what, length(x),
                format(attr(x, "seed"), scientific = FALSE)))
    shown <- utils::head(seq_along(x), 20)
    table <- data.frame(value = as.numeric(x)[shown], error = attr(x, "error")[shown],
                        status = attr(x, "status")[shown])
    print(table, digits = digits)
    if (length(x) > 20) cat("  ...", length(x) - 20, "more\n")
    counts <- table(attr(x, "status"))
    cat("  statuses:", paste0(names(counts), ": ", counts, collapse = ", "), "\n")
  }
  invisible(x)
}
