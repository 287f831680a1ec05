library(testthat)
library(ormid)

test_check("ormid")
