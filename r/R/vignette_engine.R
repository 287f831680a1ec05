# A small vignette engine, so that the package's vignette builds with R
# alone (no LaTeX, no further packages): the source is an HTML page whose
# R code sits in comments
#
#   <!--code
#   x <- 1 + 1
#   x
#   -->
#
# Weaving runs the chunks in order in one environment and writes each
# expression with its printed output; tangling writes the code to a script.

chunk_pattern <- "^<!--code[[:space:]]*$"

split_chunks <- function(lines) {
  pieces <- list()
  text <- character()
  i <- 1
  while (i <= length(lines)) {
    if (grepl(chunk_pattern, lines[i])) {
      end <- i + which(grepl("^-->[[:space:]]*$", lines[-seq_len(i)]))[1]
      if (is.na(end)) stop("a code chunk at line ", i, " is not closed by -->", call. = FALSE)
      pieces[[length(pieces) + 1]] <- list(type = "text", lines = text)
      pieces[[length(pieces) + 1]] <- list(type = "code", lines = lines[(i + 1):(end - 1)])
      text <- character()
      i <- end + 1
    } else {
      text <- c(text, lines[i])
      i <- i + 1
    }
  }
  c(pieces, list(list(type = "text", lines = text)))
}

escape_html <- function(x) {
  x <- gsub("&", "&amp;", x, fixed = TRUE)
  x <- gsub("<", "&lt;", x, fixed = TRUE)
  gsub(">", "&gt;", x, fixed = TRUE)
}

run_chunk <- function(lines, envir) {
  expressions <- parse(text = lines, keep.source = TRUE)
  sources <- attr(expressions, "srcref")
  out <- character()
  for (k in seq_along(expressions)) {
    code <- as.character(sources[[k]])
    printed <- utils::capture.output({
      result <- withVisible(eval(expressions[[k]], envir))
      if (result$visible) print(result$value)
    })
    out <- c(out, paste0("<pre class=\"r\">", paste(escape_html(code), collapse = "\n"),
                         "</pre>"))
    if (length(printed))
      out <- c(out, paste0("<pre class=\"out\">", paste(escape_html(printed), collapse = "\n"),
                           "</pre>"))
  }
  out
}

weave_html <- function(file, quiet = FALSE, encoding = "UTF-8", ...) {
  lines <- readLines(file, encoding = "UTF-8", warn = FALSE)
  envir <- new.env(parent = globalenv())
  out <- unlist(lapply(split_chunks(lines), function(piece) {
    if (piece$type == "text") piece$lines else run_chunk(piece$lines, envir)
  }))
  output <- sub("[.][^.]*$", ".html", basename(file))
  writeLines(out, output, useBytes = TRUE)
  invisible(output)
}

tangle_html <- function(file, quiet = FALSE, encoding = "UTF-8", ...) {
  lines <- readLines(file, encoding = "UTF-8", warn = FALSE)
  code <- unlist(lapply(Filter(function(piece) piece$type == "code", split_chunks(lines)),
                        function(piece) c(piece$lines, "")))
  output <- sub("[.][^.]*$", ".R", basename(file))
  writeLines(code, output, useBytes = TRUE)
  invisible(output)
}

.onLoad <- function(libname, pkgname) {
  tools::vignetteEngine("html", weave = weave_html, tangle = tangle_html,
                        pattern = "[.]Rhtml$", package = pkgname)
}
