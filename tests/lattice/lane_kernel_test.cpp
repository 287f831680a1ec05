// The vector kernels of the lattice integrand against the scalar code, to
// the bit: the lane-wise distribution functions, the conditioning of blocks
// of points (values and the sampled variables left behind) and whole
// integrations, each for every kernel this processor runs.
#include <gtest/gtest.h>

#include "bit_patterns.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mvt/dist/univariate.h"
#include "mvt/dist/univariate_lanes.h"
#include "mvt/lattice/block_integrand.h"
#include "mvt/lattice/error_bounds.h"
#include "mvt/lattice/integrand.h"
#include "mvt/lattice/lane_kernels.h"
#include "mvt/lattice/lattice_integrator.h"

namespace {

using ormid::lattice::kBlockPoints;
using ormid::lattice::LaneKernel;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<LaneKernel> kernels() {
  int count = 0;
  const LaneKernel* k = ormid::lattice::available_lane_kernels(&count);
  return std::vector<LaneKernel>(k, k + count);
}

TEST(LaneKernels, ScalarAndBaselineAlwaysRunAndThePreferredIsTheWidest) {
  const std::vector<LaneKernel> k = kernels();
  ASSERT_GE(k.size(), 2u);
  EXPECT_STREQ(k[0].name, "scalar");
  EXPECT_STREQ(k[1].name, "baseline");
  int count = 0;
  const LaneKernel* table = ormid::lattice::available_lane_kernels(&count);
  EXPECT_EQ(&ormid::lattice::preferred_lane_kernel(), &table[count - 1]);
#if defined(__x86_64__)
  EXPECT_EQ(k.size() >= 3, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(k.size() >= 4, __builtin_cpu_supports("avx512f") != 0);
#endif
}

// Arguments of every branch: the rational ranges, both sides of the switch
// points, far tails, the ends of (0, 1), infinities and not-a-number.
std::vector<double> special_arguments() {
  std::vector<double> v = {0.0,  -0.0, 1e-300, -1e-300, 0.5,   -0.5,  1.0,   -1.0,  5.0,  -5.0,
                           7.0710678118654746, 7.071067811865475, 7.0710678118654755, -7.071067811865475,
                           8.0,  -8.0, 37.0,   -37.0,   37.5,  -37.5, 40.0,  -40.0, kInf, -kInf,
                           kNaN, 0.075, 0.925, 0.07499999999999999, 0.9250000000000002, 1e-10,
                           1 - 1e-10, std::exp(-25.0), std::exp(-25.5), std::exp(-24.9), 1e-320, 0.999999,
                           1 - 1.1102230246251565e-16, 1.0000000000000002, 2.0, -1e-17};
  Uniforms u{3};
  for (int k = 0; k < 200; ++k) v.push_back(20 * u.next() - 10);
  for (int k = 0; k < 200; ++k) v.push_back(u.next());
  for (int k = 0; k < 50; ++k) v.push_back(std::exp(-60 * u.next()));
  return v;
}

template <class V>
void check_lane_functions(const char* width) {
  constexpr int W = V::kLanes;
  const std::vector<double> args = special_arguments();
  // Every rotation, so each argument meets every lane and every neighbour mix.
  for (size_t start = 0; start < args.size(); ++start) {
    V x;
    for (int l = 0; l < W; ++l) x.set(l, args[(start + l * 7) % args.size()]);
    const V c = ormid::normal_cdf_lanes(x);
    const V q = ormid::normal_quantile_lanes(x);
    for (int l = 0; l < W; ++l) {
      ASSERT_EQ(bits(c[l]), bits(ormid::normal_cdf(x[l]))) << width << " cdf at " << x[l];
      ASSERT_EQ(bits(q[l]), bits(ormid::normal_quantile(x[l]))) << width << " quantile at " << x[l];
    }
  }
}

TEST(LaneFunctions, EveryLaneIsTheScalarFunction) {
  typedef double V2 __attribute__((vector_size(16)));
  typedef double V4 __attribute__((vector_size(32)));
  typedef double V8 __attribute__((vector_size(64)));
  check_lane_functions<ormid::Pack<V2, 1>>("2 lanes");
  check_lane_functions<ormid::Pack<V2, 4>>("4 by 2 lanes");
  check_lane_functions<ormid::Pack<V4, 2>>("2 by 4 lanes");
  check_lane_functions<ormid::Pack<V8, 2>>("2 by 8 lanes");
}

struct Problem {
  const char* name;
  int n, nu;
  std::vector<double> lower, upper, corr, dl;
  std::vector<int> infi;
};

// Equicorrelated problems of several sizes and shapes, and problems built
// to reach the rare branches: limits in the far tails, intervals that are
// empty for some points, dependent rows, t and non-central t.
std::vector<Problem> problems() {
  std::vector<Problem> out;
  auto equi = [](const char* name, int n, int nu, double rho, double lo, double up, int every_code0,
                 double shift) {
    Problem p{name, n, nu, std::vector<double>(n, lo), std::vector<double>(n, up),
              std::vector<double>(n * (n - 1) / 2 + 1, rho), std::vector<double>(n, shift),
              std::vector<int>(n, 2)};
    for (int i = 0; i < n; i += every_code0) p.infi[i] = 0;
    for (int i = 1; i < n; i += 5) p.infi[i] = 1;
    return p;
  };
  for (int nu : {0, 3, 12}) {
    out.push_back(equi("three, mixed codes", 3, nu, 0.5, -1.5, 2.0, 2, 0.0));
    out.push_back(equi("ten", 10, nu, 0.3, -2.0, 2.0, 4, 0.0));
    out.push_back(equi("thirty, negative correlation", 30, nu, -0.02, -1.0, 2.5, 3, 0.0));
    out.push_back(equi("hundred", 100, nu, 0.5, -2.0, 2.0, 4, 0.0));
  }
  out.push_back(equi("non-central t", 7, 4, 0.4, -1.0, 1.5, 3, 0.7));
  out.push_back(equi("far upper tail", 5, 0, 0.9, 6.5, 9.0, 7, 0.0));
  out.push_back(equi("far lower tail, t", 5, 2, 0.9, -12.0, -7.5, 7, 0.0));
  out.push_back(equi("beyond every table", 4, 0, 0.99, 38.0, 39.0, 99, 0.0));
  // Given the first variable in (2, 2.1), the second one's interval lies
  // below -37.5 (probability 0 to double precision: the point leaves) for
  // the upper part of the first interval only.
  out.push_back(Problem{"empty for some points", 3, 0, {2.0, -1.0, -2.0}, {2.1, 0.372, 2.0},
                        {0.999, 0.3, 0.3}, std::vector<double>(3, 0.0), {2, 2, 2}});
  {
    // Variables 1 and 3 equal, 2 and 4 opposite: dependent rows.
    Problem p{"dependent rows", 5, 0, {-1.0, -0.5, -0.8, -1.2, -2.0}, {1.0, 1.5, 0.9, 0.7, 2.0},
              {0.3, 1.0, 0.3, -0.3, -1.0, -0.3, 0.2, 0.1, 0.2, -0.1}, std::vector<double>(5, 0.0),
              {2, 2, 2, 1, 0}};
    out.push_back(p);
    p.name = "dependent rows, t";
    p.nu = 6;
    out.push_back(p);
  }
  return out;
}

struct Prepared {
  ormid::lattice::IntegrandState state;
  ormid::lattice::ChiCache chi;
  int dim = 0;
  bool integrated = false;
};

void prepare(Prepared& p, const Problem& q) {
  double value, errest;
  const int status = ormid::lattice::setup_integrand(p.state, q.n, q.nu, q.corr.data(), q.lower.data(),
                                                     q.upper.data(), q.dl.data(), q.infi.data(),
                                                     &p.dim, &value, &errest);
  p.integrated = status == 0 && p.dim > 0;
}

TEST(LaneKernels, BlocksAgreeWithTheScalarKernelToTheBit) {
  const std::vector<LaneKernel> ks = kernels();
  for (const Problem& q : problems()) {
    int zeros = 0;
    for (size_t k = 1; k < ks.size(); ++k) {
      Prepared scalar;
      Prepared lanes;
      prepare(scalar, q);
      prepare(lanes, q);
      ASSERT_TRUE(scalar.integrated) << q.name;
      Uniforms u{11};
      for (int round = 0; round < 40; ++round) {
        // Every block size, and the ends of the unit interval among the points.
        const int count = 1 + round % kBlockPoints;
        double xt[ormid::lattice::kMaxVariables * kBlockPoints];
        for (int j = 0; j < scalar.dim; ++j)
          for (int p = 0; p < count; ++p) {
            const double x = u.next();
            xt[j * kBlockPoints + p] = x < 0.02 ? 0.0 : x > 0.98 ? 1.0 : x;
          }
        double expected[kBlockPoints], got[kBlockPoints];
        const ormid::lattice::BlockIntegrand reference{scalar.state, scalar.chi, scalar.dim,
                                                       ormid::lattice::conditioning_block_scalar};
        const ormid::lattice::BlockIntegrand tested{lanes.state, lanes.chi, lanes.dim, ks[k].conditioning};
        reference.block(count, xt, expected);
        tested.block(count, xt, got);
        for (int p = 0; p < count; ++p) {
          ASSERT_EQ(bits(got[p]), bits(expected[p]))
              << ks[k].name << ", " << q.name << ", round " << round << ", point " << p;
          zeros += expected[p] == 0.0;
        }
        for (int j = 0; j < q.n; ++j)
          ASSERT_EQ(bits(lanes.state.y[j]), bits(scalar.state.y[j]))
              << ks[k].name << ", " << q.name << ", y " << j << " after round " << round;
      }
    }
    if (std::string(q.name).find("empty") == 0) {
      EXPECT_GT(zeros, 0) << "no point of " << q.name << " met an empty interval";
    }
  }
}

// The integrator with the points evaluated one after the other, as the
// driver does for any integrand without blocks; what follows the sampling
// is the integrator's own.
void integrate_point_by_point(ormid::lattice::LatticeLibraryState& s, const Problem& q, int maxevl,
                              double eps, double* errest, double* value, int* status, int* evals) {
  int nd = 0;
  *evals = 0;
  *status = ormid::lattice::setup_integrand(s.integrand, q.n, q.nu, q.corr.data(), q.lower.data(),
                                            q.upper.data(), q.dl.data(), q.infi.data(), &nd, value, errest);
  ASSERT_TRUE(*status == 0 && nd > 0) << q.name;
  ormid::lattice::IntegrandState& state = s.integrand;
  ormid::lattice::ChiCache& chi = s.chi;
  const double bound = ormid::lattice::probability_upper_bound(q.n, q.nu, q.lower.data(), q.upper.data(),
                                                              q.infi.data(), q.dl.data());
  const bool constant = ormid::lattice::integrand_is_constant(state, q.nu > 0 ? nd : nd + 1);
  ormid::lattice::lattice_integrate<1>(
      s.driver, s.uniform, nd, evals, maxevl, 1,
      [&](const double* x, double* fs) { fs[0] = ormid::lattice::evaluate_integrand(state, chi, nd, x); },
      eps, 0.0, errest, value, status, constant ? nullptr : &bound);
  ormid::lattice::add_unsampled_error(state, chi, nd, *evals, eps, 0.0, *value, errest, status);
}

TEST(LaneKernels, IntegrationsAgreeWithThePointByPointDriverToTheBit) {
  // Budgets of one pass of 2 * 8 * 31 points up to several passes; every
  // rule size leaves a part block at the end of each application.
  struct Run {
    int maxevl;
    double eps;
  };
  const Run runs[] = {{500, 1e-3}, {3000, 1e-4}, {25000, 1e-6}};
  static ormid::lattice::LatticeLibraryState reference;
  static ormid::lattice::LatticeLibraryState tested;
  for (const LaneKernel& k : kernels()) {
    reference = ormid::lattice::LatticeLibraryState();
    tested = ormid::lattice::LatticeLibraryState();
    for (const Problem& q : problems()) {
      if (q.n > 30 && std::string(k.name) == "scalar") continue;  // the slow reference twice over
      for (const Run& run : runs) {
        double e1, v1, e2, v2;
        int s1, s2, n1, n2;
        integrate_point_by_point(reference, q, run.maxevl, run.eps, &e1, &v1, &s1, &n1);
        ormid::lattice::lattice_probability_with(k, tested, q.n, q.nu, q.lower.data(), q.upper.data(),
                                                 q.infi.data(), q.corr.data(), q.dl.data(), run.maxevl,
                                                 run.eps, 0.0, &e2, &v2, &s2, &n2);
        const std::string where = std::string(k.name) + ", " + q.name + ", budget " + std::to_string(run.maxevl);
        ASSERT_EQ(bits(v2), bits(v1)) << where;
        ASSERT_EQ(bits(e2), bits(e1)) << where;
        ASSERT_EQ(s2, s1) << where;
        ASSERT_EQ(n2, n1) << where;
        ASSERT_EQ(std::memcmp(tested.integrand.y, reference.integrand.y, sizeof reference.integrand.y), 0) << where;
      }
    }
    ASSERT_EQ(ormid::next_uniform(tested.uniform), ormid::next_uniform(reference.uniform)) << k.name;
  }
}

}  // namespace
