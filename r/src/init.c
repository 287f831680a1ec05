/* Registration of the .Call entry points (R finds them by these names
 * only, never by dynamic lookup) and release of the cached context when
 * the package is unloaded. */
#include <R_ext/Rdynload.h>

#include "ormid_r.h"

#define ENTRY(name, count) {#name, (DL_FUNC)&name, count}

static const R_CallMethodDef entries[] = {
    ENTRY(ormid_r_probability, 16),
    ENTRY(ormid_r_truncated, 9),
    ENTRY(ormid_r_gradient, 14),
    ENTRY(ormid_r_quantile, 11),
    ENTRY(ormid_r_bivariate, 6),
    ENTRY(ormid_r_gauss_rule, 4),
    ENTRY(ormid_r_sobol, 3),
    ENTRY(ormid_r_strerror, 1),
    ENTRY(ormid_r_version, 0),
    ENTRY(ormid_r_max_dimension, 1),
    ENTRY(ormid_r_call_overhead, 4),
    {NULL, NULL, 0}};

void R_init_ormid(DllInfo* info) {
  R_registerRoutines(info, NULL, entries, NULL, NULL);
  R_useDynamicSymbols(info, FALSE);
  R_forceSymbols(info, TRUE);
}

void R_unload_ormid(DllInfo* info) {
  (void)info;
  ormid_r_context_release();
}
