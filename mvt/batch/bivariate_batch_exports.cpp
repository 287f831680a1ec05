// dllmvbvt: bivariate normal and t rectangle probabilities, one per row.
// It keeps no state and takes no lock: calls may run in parallel.
#include <stdint.h>

#include "common/export.h"
#include "common/host_value.h"
#include "ormid/batch.h"
#include "mvt/dist/bivariate.h"

extern "C" ORMID_EXPORT int dllmvbvt(double* nrow, double* nu, double* lower1, double* upper1,
                                     double* lower2, double* upper2, double* infi1, double* infi2,
                                     double* corr, double* value) {
  const int32_t rows = ormid::host_int(*nrow);
  const int dof = ormid::host_int(*nu);
  for (int32_t i = 0; i < rows; ++i) {
    const double lower[2] = {lower1[i], lower2[i]};
    const double upper[2] = {upper1[i], upper2[i]};
    const int codes[2] = {ormid::host_int(infi1[i]), ormid::host_int(infi2[i])};
    value[i] = ormid::bivariate_rectangle(dof, lower, upper, codes, corr[i]);
  }
  return 0;
}
