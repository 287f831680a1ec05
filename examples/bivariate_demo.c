/* A small host: loads libormid-mvt by file name, looks its exports up by
 * name and prints a few bivariate probabilities that can be checked by eye.
 * The library folder is the first argument, else $ORMID_LIB_DIR, else the
 * folder the build put the library in. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef int (*dllmvbvt_fn)(double*, double*, double*, double*, double*, double*, double*, double*,
                           double*, double*);

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : getenv("ORMID_LIB_DIR");
  if (dir == NULL) dir = ORMID_DEFAULT_LIB_DIR;
  char path[4096];
  snprintf(path, sizeof path, "%s/libormid-mvt.so", dir);
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 2;
  }
  dllmvbvt_fn dllmvbvt = (dllmvbvt_fn)dlsym(lib, "dllmvbvt");
  if (dllmvbvt == NULL) {
    fprintf(stderr, "%s has no dllmvbvt\n", path);
    return 2;
  }

  /* Four rows: orthants P(X <= 0, Y <= 0) for correlations 0, 0.5 and -0.5
   * (1/4, 1/3 and 1/6), and the square [-1, 1]^2 for independent normals. */
  double nrow = 4;
  double lower1[4] = {0, 0, 0, -1}, upper1[4] = {0, 0, 0, 1};
  double lower2[4] = {0, 0, 0, -1}, upper2[4] = {0, 0, 0, 1};
  double infi1[4] = {0, 0, 0, 2}, infi2[4] = {0, 0, 0, 2};
  double corr[4] = {0, 0.5, -0.5, 0};
  const char* what[4] = {"orthant, r = 0    (1/4)", "orthant, r = 0.5  (1/3)",
                         "orthant, r = -0.5 (1/6)", "square [-1,1]^2, r = 0 (normal 0.4661)"};
  double value[4];
  for (int pass = 0; pass < 2; ++pass) {
    double nu = pass == 0 ? 0 : 3;
    dllmvbvt(&nrow, &nu, lower1, upper1, lower2, upper2, infi1, infi2, corr, value);
    printf("%s\n", pass == 0 ? "bivariate normal" : "bivariate t, 3 degrees of freedom");
    for (int i = 0; i < 4; ++i) printf("  %-34s %.15f\n", what[i], value[i]);
  }
  dlclose(lib);
  return 0;
}
