// The lane-wise t functions against the scalar ones, to the bit, over dense
// grids that straddle every branch boundary: the square that overflows, the
// far-tail switch of the quantile, the switch between its central and tail
// starting forms, the exponential's switch and q = 1/2; for every lane
// layout the kernels use.
#include <gtest/gtest.h>

#include "bit_patterns.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mvt/classic/t_function_lanes.h"
#include "mvt/classic/t_functions.h"
#include "mvt/classic/t_lane_row.h"
#include "mvt/classic/t_tail_quantile.h"

namespace {

using ormid::classic::t_cdf;
using ormid::classic::t_density_reciprocal;
using ormid::classic::t_quantile;
using ormid::classic::TDensityCache;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const int kDegrees[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 30, 101, 1000};

// Points of the distribution function and the density: a dense grid, the
// overflow of t*t (1.34e154) on both sides, infinities and not-a-number.
std::vector<double> t_arguments() {
  std::vector<double> v = {0.0, -0.0, 1e-300, -1e-300, 1.3407807929942596e154, 1.3407807929942597e154,
                           -1.3407807929942596e154, 1e155, 1e308, kInf, -kInf, kNaN, 1e8, -1e8};
  for (int k = -400; k <= 400; ++k) v.push_back(k / 8.0 + 0.01 * (k % 7));
  return v;
}

// The two-sided tail area p (p/2 the lower tail probability) where the
// quantile's starting value passes from its central to its tail form.
double start_form_switch(const ormid::classic::TLaneRow& row) {
  return std::pow(0.05000000074505806 + row.a, row.nu / 2.0) / row.d;
}

std::vector<double> q_arguments(int nu) {
  const double far = ormid::classic::kFarTail;
  std::vector<double> v = {0.0,  -0.0, 1.0,  -1.0, 2.0,  kNaN, kInf, -kInf, 0.5, 1e-300, 1 - 1e-17,
                           far,  1 - far, 1e-12, 1 - 1e-12, 5e-324, 0.5000000000000001, 0.49999999999999994};
  for (double x : {far, 1 - far}) {
    v.push_back(std::nextafter(x, 0.0));
    v.push_back(std::nextafter(x, 1.0));
  }
  const ormid::classic::TLaneRow row = ormid::classic::t_lane_row(nu);
  if (nu > 2) {
    double q = start_form_switch(row) / 2;
    for (int k = 0; k < 6 && q > 0 && q < 0.5; ++k) {
      v.push_back(q);
      v.push_back(1 - q);
      q = std::nextafter(q, k % 2 ? 0.0 : 1.0);
    }
  }
  const int dense = nu > 100 ? 300 : 2000;
  for (int k = 1; k < dense; ++k) v.push_back(static_cast<double>(k) / dense);
  for (int k = 0; k < 200; ++k) {
    const double tail = std::exp(-0.1 * k);  // down to 2e-9, across the far-tail switch
    v.push_back(tail);
    v.push_back(1 - tail);
  }
  return v;
}

template <class P>
void check_t_lanes(const char* layout) {
  constexpr int W = P::kLanes;
  for (int nu : kDegrees) {
    const ormid::classic::TLaneRow row = ormid::classic::t_lane_row(nu);
    const std::vector<double> ts = t_arguments();
    for (size_t start = 0; start < ts.size(); ++start) {
      P t;
      for (int l = 0; l < W; ++l) t.set(l, ts[(start + l * 7) % ts.size()]);
      const P c = ormid::classic::t_cdf_lanes(nu, t);
      const P r = ormid::classic::t_density_reciprocal_lanes(row, t);
      for (int l = 0; l < W; ++l) {
        TDensityCache cache;
        ASSERT_EQ(bits(c[l]), bits(t_cdf(nu, t[l]))) << layout << " cdf nu " << nu << " at " << t[l];
        ASSERT_EQ(bits(r[l]), bits(t_density_reciprocal(cache, nu, t[l])))
            << layout << " density nu " << nu << " at " << t[l];
      }
    }
    const std::vector<double> qs = q_arguments(nu);
    for (size_t start = 0; start < qs.size(); start += (nu > 100 ? 3 : 1)) {
      P q;
      for (int l = 0; l < W; ++l) q.set(l, qs[(start + l * 7) % qs.size()]);
      bool touched[W];
      const P t = ormid::classic::t_quantile_lanes(row, q, touched);
      for (int l = 0; l < W; ++l) {
        TDensityCache cache;
        ASSERT_EQ(bits(t[l]), bits(t_quantile(cache, nu, q[l])))
            << layout << " quantile nu " << nu << " at " << q[l];
        ASSERT_EQ(touched[l], cache.nuold != 0) << layout << " cache use, nu " << nu << " at " << q[l];
      }
    }
  }
}

TEST(TLaneFunctions, EveryLaneIsTheScalarFunction) {
  typedef double V2 __attribute__((vector_size(16)));
  typedef double V4 __attribute__((vector_size(32)));
  typedef double V8 __attribute__((vector_size(64)));
  check_t_lanes<ormid::Pack<V2, 1>>("2 lanes");
  check_t_lanes<ormid::Pack<V2, 4>>("4 by 2 lanes");
  check_t_lanes<ormid::Pack<V4, 4>>("4 by 4 lanes");
  check_t_lanes<ormid::Pack<V8, 2>>("2 by 8 lanes");
}

TEST(TLaneFunctions, TheGridsReachBothStartingFormsAndBothSidesOfTheFarTail) {
  // Without this the bit checks above could pass on one branch alone (from
  // a few tens of degrees of freedom on, the tail form starts in the far
  // tail, where the scalar function takes over).
  for (int nu : {3, 4, 6}) {
    const ormid::classic::TLaneRow row = ormid::classic::t_lane_row(nu);
    const double p = start_form_switch(row);
    EXPECT_GT(p, 2 * ormid::classic::kFarTail) << nu;
    EXPECT_LT(p, 1.0) << nu;
  }
}

}  // namespace
