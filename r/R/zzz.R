.onUnload <- function(libpath) library.dynam.unload("ormid", libpath)
