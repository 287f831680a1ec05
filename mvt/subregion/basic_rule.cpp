#include "mvt/subregion/basic_rule.h"

#include <math.h>

namespace ormid::subregion {
namespace {

// 2^dim as the rule uses it: a floating power of two truncated to an integer.
int power_of_two(int dim) { return static_cast<int>(pow(2.0, dim)); }

double cube(double x) { return x * x * x; }

}  // namespace

int rule_generator_count(int dim) { return dim == 1 ? 5 : 6; }

int rule_point_count(int dim) {
  if (dim == 1) return 9;
  if (dim <= 11) return power_of_two(dim) + 2 * dim * (dim + 2) + 1;
  return 2 * dim * (2 * dim + 1) + 1;
}

void build_rule(int dim, double* weights, int lenrul, double* generators) {
  const int d = dim;
  const int l = lenrul;
  // Weight of generator g in column c, both counted from 1.
  auto w = [weights, l](int g, int c) -> double& { return weights[(c - 1) * l + g - 1]; };
  auto generator = [generators, d](int g) { return generators + (g - 1) * d; };

  for (int i = 0; i < l * d; ++i) generators[i] = 0;
  for (int i = 0; i < 4 * l; ++i) weights[i] = 0;

  int rulpts[6] = {1, 2 * d, 2 * d, 2 * d, 2 * d * (d - 1), 0};

  // The two free coordinates are single-precision constants widened to
  // double; everything derived from them is computed in double.
  double lamp = static_cast<double>(0.85f);
  double lam3 = static_cast<double>(0.4707f);
  double lam2 = 4 / (15 - 5 / lam3);
  double lam1;

  w(5, 1) = (3 - 5 * lam3) / (180 * (lam2 - lam3) * (lam2 * lam2));
  if (d <= 11) {
    lam1 = 8 * lam3 * (31 * lam3 - 15) / ((3 * lam3 - 1) * (5 * lam3 - 3) * 35);
    // In dimension 1 this is generator 5 and overwrites the value above.
    w(l, 1) = (1 / cube(3 * lam3)) / power_of_two(d);
  } else {
    const int k = 35 * (d - 1);
    lam1 = (lam3 * (15 - 21 * lam2) + k * (lam2 - lam3) / 9) /
           (lam3 * (21 - 35 * lam2) + k * (lam2 / lam3 - 1) / 9);
    w(6, 1) = 1 / (4 * cube(3 * lam3));
  }

  w(3, 1) = (15 - 21 * (lam3 + lam1) + 35 * lam3 * lam1) /
                (210 * lam2 * (lam2 - lam3) * (lam2 - lam1)) -
            2 * (d - 1) * w(5, 1);
  w(2, 1) = (15 - 21 * (lam3 + lam2) + 35 * lam3 * lam2) /
            (210 * lam1 * (lam1 - lam3) * (lam1 - lam2));

  if (d <= 11) {
    rulpts[l - 1] = power_of_two(d);
    lam3 = sqrt(lam3);
    for (int i = 0; i < d; ++i) generator(l)[i] = lam3;
  } else {
    w(6, 1) = 1 / (4 * cube(3 * lam3));
    rulpts[5] = 2 * d * (d - 1);
    lam3 = sqrt(lam3);
    generator(6)[0] = lam3;
    generator(6)[1] = lam3;
  }

  if (d > 1) {
    w(5, 2) = 1 / ((6 * lam2) * (6 * lam2));
    w(5, 3) = 1 / ((6 * lam2) * (6 * lam2));
  }

  // lam1, lam2 and lamp are still the squared coordinates here.
  w(3, 2) = (3 - 5 * lam1) / (30 * lam2 * (lam2 - lam1)) - 2 * (d - 1) * w(5, 2);
  w(2, 2) = (3 - 5 * lam2) / (30 * lam1 * (lam1 - lam2));
  w(4, 3) = (3 - 5 * lam2) / (30 * lamp * (lamp - lam2));
  w(3, 3) = (3 - 5 * lamp) / (30 * lam2 * (lam2 - lamp)) - 2 * (d - 1) * w(5, 3);
  w(2, 4) = 1 / (6 * lam1);

  lamp = sqrt(lamp);
  lam2 = sqrt(lam2);
  lam1 = sqrt(lam1);
  generator(2)[0] = lam1;
  generator(3)[0] = lam2;
  generator(4)[0] = lamp;
  if (d > 1) {
    generator(5)[0] = lam2;
    generator(5)[1] = lam2;
  }

  // The centre weight makes every column sum to 1 over all points.
  for (int c = 1; c <= 4; ++c) {
    w(1, c) = 1;
    for (int g = 2; g <= l; ++g) w(1, c) = w(1, c) - rulpts[g - 1] * w(g, c);
  }

  normalize_null_rules(l, 4, rulpts, weights, 2);
}

void normalize_null_rules(int lenrul, int columns, const int* rulpts, double* weights,
                          double rulcon) {
  const int l = lenrul;
  auto w = [weights, l](int g, int c) -> double& { return weights[(c - 1) * l + g - 1]; };
  // Point-count weighted inner product of columns j and k.
  auto inner = [&](int j, int k) {
    double sum = 0;
    for (int g = 1; g <= l; ++g) sum = rulpts[g - 1] * w(g, j) * w(g, k) + sum;
    return sum;
  };

  const double normcf = inner(1, 1);
  for (int k = 2; k <= columns; ++k) {
    for (int g = 1; g <= l; ++g) w(g, k) = w(g, k) - w(g, 1);
    for (int j = 2; j <= k - 1; ++j) {
      const double alpha = -inner(j, k) / normcf;
      for (int g = 1; g <= l; ++g) w(g, k) = w(g, k) + alpha * w(g, j);
    }
    const double normnl = inner(k, k);
    const double alpha = sqrt(normcf / normnl);
    for (int g = 1; g <= l; ++g) w(g, k) = alpha * w(g, k);
  }
  for (int j = 2; j <= columns; ++j) {
    for (int g = 1; g <= l; ++g) w(g, j) = w(g, j) / rulcon;
  }
}

double symmetric_sum(int dim, const double* centre, const double* halfwidths, double* point,
                     double* generator, const Integrand& f) {
  const int d = dim;
  double* g = generator - 1;  // counted from 1 below
  const double* c = centre - 1;
  const double* h = halfwidths - 1;
  double* x = point - 1;

  double total = 0;
  for (;;) {
    double intsum = 0;
    for (int i = 1; i <= d; ++i) x[i] = c[i] + g[i] * h[i];
    // Every sign pattern of the nonzero coordinates, like a binary counter.
    for (;;) {
      intsum = intsum + f(d, point);
      bool turned_negative = false;
      for (int i = 1; i <= d; ++i) {
        g[i] = -g[i];
        x[i] = c[i] + g[i] * h[i];
        if (g[i] < 0) {
          turned_negative = true;
          break;
        }
      }
      if (!turned_negative) break;
    }
    total = total + intsum;

    // Next distinct ordering of the coordinates.
    int i = 2;
    while (i <= d && !(g[i - 1] > g[i])) ++i;
    if (i > d) {
      for (int k = 1; k <= d / 2; ++k) {
        const double t = g[k];
        g[k] = g[d + 1 - k];
        g[d + 1 - k] = t;
      }
      return total;
    }
    const double gi = g[i];
    int ixchng = i - 1;
    int lxchng = 1;
    for (int k = 1; k <= (i - 1) / 2; ++k) {
      const double gl = g[k];
      g[k] = g[i - k];
      g[i - k] = gl;
      if (gl <= gi) ixchng = ixchng - 1;
      if (g[k] > gi) lxchng = k;
    }
    if (g[ixchng] <= gi) ixchng = lxchng;
    g[i] = g[ixchng];
    g[ixchng] = gi;
  }
}

void apply_rule(int dim, const double* lower, const double* upper, const double* halfwidths,
                const Integrand& f, const double* weights, int lenrul, double* generators,
                double* centre, double* point, double* error, double* value) {
  const int d = dim;
  const int l = lenrul;
  auto w = [weights, l](int g, int c) { return weights[(c - 1) * l + g - 1]; };

  double rgnvol = 1;
  for (int i = 0; i < d; ++i) {
    rgnvol = 2 * rgnvol * halfwidths[i];  // volume of one cell
    centre[i] = lower[i] + halfwidths[i];
  }

  double region_value = 0;
  double region_error = 0;
  for (;;) {
    double rgnval = 0, rgnerr = 0, rgncmp = 0, rgncpt = 0;
    for (int g = 1; g <= l; ++g) {
      const double fsymsm =
          symmetric_sum(d, centre, halfwidths, point, generators + (g - 1) * d, f);
      rgnval = rgnval + w(g, 1) * fsymsm;
      rgnerr = rgnerr + w(g, 2) * fsymsm;
      rgncmp = rgncmp + w(g, 3) * fsymsm;
      rgncpt = rgncpt + w(g, 4) * fsymsm;
    }
    // Two overlapping error measures from the three null rules: a small
    // second measure suggests fast convergence (trust the first less), a
    // large one that the first underestimates.
    const double first = sqrt(rgncmp * rgncmp + rgnerr * rgnerr);
    const double second = sqrt(rgncpt * rgncpt + rgncmp * rgncmp);
    rgnerr = first;
    rgncmp = second;
    if (rgncmp > 4 * rgnerr) rgnerr = rgnerr / 2;
    if (2 * rgnerr > rgncmp) rgnerr = rgnerr > rgncmp ? rgnerr : rgncmp;
    region_error = region_error + rgnvol * rgnerr;
    region_value = region_value + rgnvol * rgnval;

    // Next cell centre, axis 0 fastest. A step lost in rounding (cells
    // narrower than the spacing of doubles there, as after many halvings
    // of one region) would never reach the upper bound: that axis is done.
    int i = 0;
    for (; i < d; ++i) {
      const double next = centre[i] + 2 * halfwidths[i];
      if (next < upper[i] && next > centre[i]) {
        centre[i] = next;
        break;
      }
      centre[i] = lower[i] + halfwidths[i];
    }
    if (i == d) break;
  }
  *error = region_error;
  *value = region_value;
}

}  // namespace ormid::subregion
