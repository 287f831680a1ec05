/* A C host: loads the libraries by file name with dlopen, looks their
 * exports up by symbol name and calls them by the host convention (every
 * argument by address, every value a double). Prints one "name = value"
 * line per result.
 *
 * usage: ormid-c-host [FOLDERS]   (default: $ORMID_LIB_DIR)
 * FOLDERS: the library folder, or several separated by colons. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*bivariate_fn)(double*, double*, double*, double*, double*, double*, double*,
                            double*, double*, double*);
typedef int (*classic_fn)(double*, double*, double*, double*, double*, double*, double*, double*,
                          double*, double*, double*, double*, double*);
typedef int (*lattice_fn)(double*, double*, double*, double*, double*, double*, double*, double*,
                          double*, double*, double*, double*, double*, double*);
typedef int (*jacobi_fn)(double*, double*, double*, double*, double*);
typedef int (*hermite_fn)(double*, double*, double*, double*);
typedef int (*sobol_fn)(double*, double*);

static const char* folder;

/* The library `file` from the first folder that holds it. */
static void* open_library(const char* file) {
  const char* start = folder;
  while (*start != '\0') {
    size_t length = strcspn(start, ":");
    char path[4096];
    snprintf(path, sizeof path, "%.*s/%s", (int)length, start, file);
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library != NULL) return library;
    start += length;
    if (*start == ':') ++start;
  }
  fprintf(stderr, "cannot load %s from %s\n", file, folder);
  exit(2);
}

static void* find(void* library, const char* name) {
  void* address = dlsym(library, name);
  if (address == NULL) {
    fprintf(stderr, "no export %s\n", name);
    exit(2);
  }
  return address;
}

int main(int argc, char** argv) {
  folder = argc > 1 ? argv[1] : getenv("ORMID_LIB_DIR");
  if (folder == NULL) {
    fprintf(stderr, "usage: ormid-c-host LIBRARY_FOLDER (or set ORMID_LIB_DIR)\n");
    return 2;
  }
  void* mvt = open_library("libormid-mvt.so");
  void* mvt1 = open_library("libormid-mvt1.so");
  void* quad = open_library("libormid-quad.so");
  void* sobol = open_library("libormid-sobol.so");

  /* Bivariate orthants P(X1 <= 0, X2 <= 0) at r = 0.5: 1/3 for the normal
   * (nu = 0) and for t with 3 degrees of freedom. Code 0: (-inf, upper]. */
  {
    bivariate_fn dllmvbvt = (bivariate_fn)find(mvt, "dllmvbvt");
    double nrow = 1, l1 = 0, u1 = 0, l2 = 0, u2 = 0, c1 = 0, c2 = 0, r = 0.5, value;
    double nu = 0;
    dllmvbvt(&nrow, &nu, &l1, &u1, &l2, &u2, &c1, &c2, &r, &value);
    printf("bvn_orthant = %.17g\n", value);
    nu = 3;
    dllmvbvt(&nrow, &nu, &l1, &u1, &l2, &u2, &c1, &c2, &r, &value);
    printf("bvt_orthant = %.17g\n", value);
  }

  /* Trivariate orthant with correlations 0.5: 1/4 (normal and t). */
  double nrow = 1, n = 3, lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0}, infi[3] = {0, 0, 0};
  double corr[3] = {0.5, 0.5, 0.5}, delta[3] = {0, 0, 0};
  double maxpts = 100000, abseps = 1e-4, releps = 0, error, value, status;
  {
    lattice_fn dllqrsvnmvt = (lattice_fn)find(mvt, "dllqrsvnmvt");
    double nu = 0;
    dllqrsvnmvt(&nrow, &n, &nu, lower, upper, infi, corr, delta, &maxpts, &abseps, &releps,
                &error, &value, &status);
    printf("mvn_orthant = %.17g\nmvn_orthant_status = %g\n", value, status);
  }
  {
    /* libormid-mvt1 names its batch functions with a leading underscore. */
    classic_fn sadmvt = (classic_fn)find(mvt1, "_dllsadmvt");
    double nu = 5;
    sadmvt(&nrow, &n, &nu, lower, upper, infi, corr, &maxpts, &abseps, &releps, &error, &value,
           &status);
    printf("mvt_orthant = %.17g\nmvt_orthant_status = %g\n", value, status);
  }
  {
    /* One variable: P(T <= 1) with 3 degrees of freedom. */
    classic_fn dllkromvt = (classic_fn)find(mvt, "dllkromvt");
    double one = 1, nu = 3, a = 0, b = 1, code = 0;
    dllkromvt(&nrow, &one, &nu, &a, &b, &code, corr, &maxpts, &abseps, &releps, &error, &value,
              &status);
    printf("t3_at_1 = %.17g\n", value);
  }

  /* Two-point rules: uniform density on (0, 1) and e^(-x^2) / sqrt(pi). */
  {
    double two = 2, alf = 0, bet = 0, x[2], w[2];
    ((jacobi_fn)find(quad, "dllJacobi"))(&two, &alf, &bet, x, w);
    printf("jacobi_x1 = %.17g\njacobi_x2 = %.17g\njacobi_w1 = %.17g\njacobi_w2 = %.17g\n", x[0],
           x[1], w[0], w[1]);
    ((hermite_fn)find(quad, "dllHermite"))(&two, &alf, x, w);
    printf("hermite_x2 = %.17g\nhermite_w2 = %.17g\n", x[1], w[1]);
  }

  /* Sobol: start, then the first point in two dimensions. */
  {
    sobol_fn dllsobol = (sobol_fn)find(sobol, "dllsobol");
    double start = -1, count = 2, x[2] = {0, 0};
    dllsobol(&start, x);
    dllsobol(&count, x);
    printf("sobol1_x1 = %.17g\nsobol1_x2 = %.17g\n", x[0], x[1]);
  }
  return 0;
}
