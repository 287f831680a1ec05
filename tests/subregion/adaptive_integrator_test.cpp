// The adaptive integrator on integrands with closed-form integrals, and the
// bookkeeping of its work array: capacities, refusal, evaluation counts,
// continuation, the full store and refinement in place.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

#include "mvt/subregion/adaptive_integrator.h"
#include "mvt/subregion/axis_choice.h"
#include "mvt/subregion/basic_rule.h"
#include "mvt/subregion/region_heap.h"
#include "test_integrands.h"

namespace {

using ormid::subregion::adapt;
using ormid::subregion::choose_axis;
using ormid::subregion::minimum_work_length;
using ormid::subregion::restore_heap;
using ormid::subregion::rule_point_count;
using ormid::subregion::SubdivisionState;
using ormid::subregion::work_layout;
using ormid_test::counted;

struct Outcome {
  int64_t spent;
  double errest, value;
  int status;
};

template <class C>
Outcome run(int dim, int64_t mode, int64_t limit, C& f, double epsabs, double epsrel,
        std::vector<double>& work, SubdivisionState& state) {
  Outcome r{mode, -7, -7, -7};
  adapt(dim, &r.spent, limit, f.integrand(), epsabs, epsrel, static_cast<int>(work.size()),
        work.data(), state, &r.errest, &r.value, &r.status);
  return r;
}

// exp(sum c_i x_i): integral prod (e^c_i - 1)/c_i.
struct Exponential {
  std::vector<double> c;
  double operator()(int dim, const double* x) const {
    double s = 0;
    for (int i = 0; i < dim; ++i) s += c[i] * x[i];
    return std::exp(s);
  }
  double integral() const {
    double v = 1;
    for (double ci : c) v *= std::expm1(ci) / ci;
    return v;
  }
};

TEST(WorkLayout, RegionCapacitiesAndBlocks) {
  EXPECT_EQ(work_layout(2, 8000).mxrgns, 883);
  EXPECT_EQ(work_layout(2, 8000).rulcls, 21);
  EXPECT_EQ(work_layout(12, 8000).mxrgns, 200);
  EXPECT_EQ(work_layout(12, 8000).rulcls, 601);
  EXPECT_EQ(work_layout(19, 8000).mxrgns, 128);
  EXPECT_EQ(work_layout(1, 8000).mxrgns, (8000 - 5 * 5 - 7) / 6);
  for (int d = 1; d <= 19; ++d) {
    const auto w = work_layout(d, 8000);
    const int r = w.mxrgns;
    const int l = w.lenrul;
    EXPECT_EQ(w.errors, 0);
    EXPECT_EQ(w.values, r);
    EXPECT_EQ(w.heap, 2 * r);
    EXPECT_EQ(w.lowers, 3 * r);
    EXPECT_EQ(w.uppers, 3 * r + r * d);
    EXPECT_EQ(w.meshes, 3 * r + 2 * r * d);
    EXPECT_EQ(w.weights, 3 * r + 3 * r * d);
    EXPECT_EQ(w.points, w.weights + 4 * l);
    EXPECT_EQ(w.lower, w.points + l * d);
    EXPECT_EQ(w.scratch, w.lower + 4 * d);
    // The scratch ends before the region count in the last element.
    EXPECT_LE(w.scratch + 2 * d, 8000 - d) << d;
  }
  // The smallest accepted work array holds exactly one region.
  for (int d : {1, 2, 11, 12, 19}) {
    EXPECT_EQ(work_layout(d, minimum_work_length(d)).mxrgns, 1) << d;
    EXPECT_EQ(work_layout(d, minimum_work_length(d) - 1).mxrgns, 0) << d;
  }
  EXPECT_LE(minimum_work_length(19), 331);
}

TEST(Adapt, RefusalWritesNothingButTheRuleCost) {
  auto f = counted(Exponential{{1, 2, 3}});
  const int dim = 3;
  const int rulcls = rule_point_count(dim);
  struct Case {
    int64_t mode, limit;
    int worklen;
  };
  const std::vector<Case> cases = {
      {1, 0, 8000},                                  // the cost query
      {0, rulcls - 1, 8000},                         // limit below one rule application
      {-1, rulcls - 1, 8000},                        // same for a continuation
      {rulcls + 1, rulcls, 8000},                    // minimum above the limit
      {0, 100000, minimum_work_length(dim) - 1},     // no room for one region
  };
  for (const auto& c : cases) {
    std::vector<double> work(c.worklen, 42.0);
    SubdivisionState state{5};
    const Outcome r = run(dim, c.mode, c.limit, f, 0, 0, work, state);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.spent, rulcls);
    EXPECT_EQ(r.errest, -7.0);
    EXPECT_EQ(r.value, -7.0);
    EXPECT_EQ(f.calls, 0);
    EXPECT_EQ(state.divaxn, 5);
    for (double v : work) ASSERT_EQ(v, 42.0);
  }
  std::vector<double> work(minimum_work_length(dim));
  SubdivisionState state;
  EXPECT_NE(run(dim, 0, 100000, f, 1e-3, 0, work, state).status, 2);
}

TEST(Adapt, ClosedFormIntegralsWithHonestErrors) {
  struct Case {
    int dim;
    std::vector<double> c;
    double epsabs, epsrel;
  };
  const std::vector<Case> cases = {
      {1, {3}, 1e-12, 0},
      {2, {1, -2}, 0, 1e-9},
      {3, {0.5, 1, 1.5}, 1e-8, 0},
      {5, {0.3, -0.4, 0.5, 0.6, -0.7}, 0, 1e-7},
      {11, std::vector<double>(11, 0.1), 0, 1e-7},
  };
  for (const auto& c : cases) {
    auto f = counted(Exponential{c.c});
    std::vector<double> work(8000);
    SubdivisionState state;
    const Outcome r = run(c.dim, 0, 2000000, f, c.epsabs, c.epsrel, work, state);
    const double exact = f.f.integral();
    EXPECT_EQ(r.status, 0) << c.dim;
    EXPECT_LE(r.errest, std::max(c.epsabs, c.epsrel * std::fabs(r.value))) << c.dim;
    EXPECT_LE(std::fabs(r.value - exact), r.errest) << c.dim;
    EXPECT_EQ(r.spent, f.calls) << c.dim;
  }
}

TEST(Adapt, FromDimensionTwelveTheCheaperRuleStillConverges) {
  // The degree-five form misses the products of three squares, which its
  // null rules cannot see either: the value is close, the error optimistic.
  for (int dim : {12, 19}) {
    auto f = counted(Exponential{std::vector<double>(dim, 0.05)});
    std::vector<double> work(8000);
    SubdivisionState state;
    const Outcome r = run(dim, 0, 2000000, f, 0, 1e-6, work, state);
    EXPECT_EQ(r.status, 0) << dim;
    EXPECT_NEAR(r.value / f.f.integral(), 1.0, 1e-6) << dim;
  }
}

TEST(Adapt, PeakedIntegrandConcentratesRegions) {
  // A narrow Gaussian at (0.3, 0.7): integral from the error function.
  const double s = 0.05;
  auto f = counted([s](int, const double* x) {
    const double u = (x[0] - 0.3) / s, v = (x[1] - 0.7) / s;
    return std::exp(-(u * u + v * v) / 2);
  });
  auto one_d = [s](double m) {
    return s * std::sqrt(M_PI / 2) * (std::erf((1 - m) / (s * std::sqrt(2.0))) +
                                      std::erf(m / (s * std::sqrt(2.0))));
  };
  const double exact = one_d(0.3) * one_d(0.7);
  std::vector<double> work(8000);
  SubdivisionState state;
  const Outcome r = run(2, 0, 500000, f, 1e-10, 0, work, state);
  EXPECT_EQ(r.status, 0);
  EXPECT_LE(std::fabs(r.value - exact), r.errest);
  EXPECT_EQ(r.spent, f.calls);
}

TEST(Adapt, EvaluationCountsIncludeTheRefusedStepsAxisChoice) {
  for (int dim : {1, 2, 4, 12}) {
    const int rulcls = rule_point_count(dim);
    const int64_t axis = dim == 1 ? 0 : 4 * dim + 1;
    auto f = counted(Exponential{std::vector<double>(dim, 1.0)});
    std::vector<double> work(8000);
    SubdivisionState state;
    // The fresh start: one axis choice and one rule application; the next
    // step's axis choice is spent before its cost (2 rulcls) is refused.
    const Outcome r = run(dim, 0, axis + rulcls, f, 0, 0, work, state);
    EXPECT_EQ(r.status, 1) << dim;
    EXPECT_EQ(r.spent, 2 * axis + rulcls) << dim;
    EXPECT_EQ(f.calls, r.spent) << dim;
    EXPECT_EQ(work[7999], 1.0) << dim;
    if (dim == 1) {
      EXPECT_EQ(r.spent, 9);  // the fresh start in dimension 1
    }
    for (int64_t limit : {int64_t{3} * rulcls, int64_t{10} * rulcls + 7, int64_t{50} * rulcls}) {
      f.calls = 0;
      const Outcome s = run(dim, 0, limit, f, 0, 0, work, state);
      EXPECT_EQ(s.status, 1);
      EXPECT_EQ(s.spent, f.calls) << dim;
      EXPECT_LE(s.spent, limit + axis) << dim;
    }
  }
}

TEST(Adapt, ContinuationResumesTheSameSequenceOfSteps) {
  // The steps do not depend on the tolerance, so stopping at a loose one
  // and continuing to a tight one equals one run to the tight one.
  for (int dim : {1, 2, 3, 6}) {
    Exponential g{{1.5, -1, 2, 0.5, -0.5, 1}};
    g.c.resize(dim);
    auto f = counted(g);
    std::vector<double> work(8000);
    SubdivisionState state;
    const Outcome loose = run(dim, 0, 10000000, f, 0, 1e-4, work, state);
    ASSERT_EQ(loose.status, 0);
    const double regions_before = work[7999];
    const Outcome tight = run(dim, -1, 10000000, f, 0, 1e-7, work, state);
    ASSERT_EQ(tight.status, 0);
    EXPECT_GE(work[7999], regions_before);

    auto h = counted(g);
    std::vector<double> work2(8000);
    SubdivisionState state2;
    const Outcome once = run(dim, 0, 10000000, h, 0, 1e-7, work2, state2);
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(loose.spent + tight.spent, once.spent) << dim;
    EXPECT_EQ(tight.value, once.value) << dim;
    EXPECT_EQ(tight.errest, once.errest) << dim;
    EXPECT_EQ(work2[7999], work[7999]);
  }
}

TEST(Adapt, FreshStartIgnoresWhatTheWorkArrayHeld) {
  auto f = counted(Exponential{{1, 2}});
  std::vector<double> clean(8000), dirty(8000);
  SubdivisionState s1, s2{2};
  std::mt19937 gen(1);
  for (double& v : dirty) v = std::uniform_real_distribution<double>(0, 500)(gen);
  const Outcome a = run(2, 0, 5000, f, 0, 0, clean, s1);
  const Outcome b = run(2, 0, 5000, f, 0, 0, dirty, s2);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.errest, b.errest);
  EXPECT_EQ(a.spent, b.spent);
}

// Region boxes of a work array: their volumes must add up to the cube.
double total_volume(const std::vector<double>& work, int dim) {
  const auto w = work_layout(dim, static_cast<int>(work.size()));
  const int regions = static_cast<int>(work.back());
  double total = 0;
  for (int k = 0; k < regions; ++k) {
    double v = 1;
    for (int i = 0; i < dim; ++i)
      v *= work[w.uppers + k * dim + i] - work[w.lowers + k * dim + i];
    total += v;
  }
  return total;
}

double max_mesh(const std::vector<double>& work, int dim) {
  const auto w = work_layout(dim, static_cast<int>(work.size()));
  double m = 0;
  for (int k = 0; k < static_cast<int>(work.back()) * dim; ++k)
    m = std::max(m, work[w.meshes + k]);
  return m;
}

TEST(Adapt, FullStoreRefinesInPlace) {
  // A small work array: five regions in dimension 2.
  const int dim = 2;
  const int worklen = minimum_work_length(dim) + 4 * (3 * dim + 3);
  ASSERT_EQ(work_layout(dim, worklen).mxrgns, 5);
  auto f = counted(Exponential{{2, -3}});
  std::vector<double> work(worklen);
  SubdivisionState state;
  double last_error = INFINITY;
  for (int64_t limit : {2000, 8000, 30000, 120000}) {
    f.calls = 0;
    const Outcome r = run(dim, 0, limit, f, 0, 0, work, state);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.spent, f.calls);
    EXPECT_EQ(work.back(), 5.0);
    EXPECT_NEAR(total_volume(work, dim), 1.0, 1e-15);
    EXPECT_GT(max_mesh(work, dim), 1.0);
    EXPECT_LE(std::fabs(r.value - f.f.integral()), r.errest);
    EXPECT_LT(r.errest, last_error);
    last_error = r.errest;
  }
}

TEST(Adapt, DimensionNineteenFillsAt128RegionsThenRefines) {
  const int dim = 19;
  std::vector<double> c(dim);
  for (int i = 0; i < dim; ++i) c[i] = 0.02 + 0.005 * i;
  auto f = counted(Exponential{c});
  std::vector<double> work(8000);
  SubdivisionState state;
  const int rulcls = rule_point_count(dim);
  const int64_t split = 4 * dim + 1 + 2 * rulcls;
  // Short of filling: every region is a plain box.
  Outcome r = run(dim, 0, 4 * dim + 1 + rulcls + 100 * split, f, 0, 0, work, state);
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(work[7999], 128.0);
  EXPECT_EQ(max_mesh(work, dim), 1.0);
  // Enough to fill the store and refine a good number of regions.
  f.calls = 0;
  r = run(dim, 0, 800000, f, 0, 0, work, state);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(work[7999], 128.0);
  EXPECT_GE(max_mesh(work, dim), 2.0);
  EXPECT_NEAR(total_volume(work, dim), 1.0, 1e-14);
  EXPECT_EQ(r.spent, f.calls);
  EXPECT_NEAR(r.value / f.f.integral(), 1.0, 1e-7);
}

TEST(AxisChoice, LargestFourthDifferenceWinsAndTiesTakeTurns) {
  const int dim = 4;
  std::vector<double> lo(dim, 0.0), up(dim, 1.0), w(dim, 0.5), z(dim), dif(dim);
  // Curved along axis 3 only (counted from 1).
  auto curved = counted([](int, const double* x) { return std::pow(x[2], 4) + x[0]; });
  int axis = 0;
  EXPECT_EQ(choose_axis(dim, lo.data(), up.data(), w.data(), z.data(), dif.data(),
                        curved.integrand(), &axis),
            4 * dim + 1);
  EXPECT_EQ(axis, 3);
  EXPECT_EQ(curved.calls, 4 * dim + 1);
  // Linear: every difference is lost in rounding, so axes take turns.
  auto flat = counted([](int, const double* x) { return 1 + x[0] + 2 * x[1]; });
  for (int expected : {4, 1, 2, 3, 4, 1}) {
    choose_axis(dim, lo.data(), up.data(), w.data(), z.data(), dif.data(), flat.integrand(),
                &axis);
    EXPECT_EQ(axis, expected);
  }
  // Two equally curved axes: the starting one wins if it is one of them,
  // else the lowest-numbered one. Steps of w/5 = 1/8 keep the points exact,
  // so the two differences are equal to the bit.
  std::fill(up.begin(), up.end(), 1.25);
  std::fill(w.begin(), w.end(), 0.625);
  auto two = counted([](int, const double* x) { return std::pow(x[1], 4) + std::pow(x[3], 4); });
  axis = 3;  // starts at 4
  choose_axis(dim, lo.data(), up.data(), w.data(), z.data(), dif.data(), two.integrand(), &axis);
  EXPECT_EQ(axis, 4);
  axis = 2;  // starts at 3
  choose_axis(dim, lo.data(), up.data(), w.data(), z.data(), dif.data(), two.integrand(), &axis);
  EXPECT_EQ(axis, 2);
}

TEST(AxisChoice, OneEvaluationGroupPerCellAndNoneInDimensionOne) {
  const int dim = 3;
  std::vector<double> lo = {0.0, 0.5, 0.0}, up = {1.0, 1.0, 0.25}, z(dim), dif(dim);
  std::vector<double> w = {1.0 / 6, 0.25, 0.125};  // meshes 3, 1, 1
  auto f = counted([](int, const double* x) { return std::exp(x[0] + x[1] * x[2]); });
  int axis = 0;
  EXPECT_EQ(choose_axis(dim, lo.data(), up.data(), w.data(), z.data(), dif.data(),
                        f.integrand(), &axis),
            3 * (4 * dim + 1));
  EXPECT_EQ(f.calls, 3 * (4 * dim + 1));

  auto g = counted([](int, const double* x) { return std::exp(x[0]); });
  std::vector<double> l1 = {0}, u1 = {1}, w1 = {0.5};
  for (int start : {0, 1}) {
    axis = start;
    EXPECT_EQ(choose_axis(1, l1.data(), u1.data(), w1.data(), z.data(), dif.data(),
                          g.integrand(), &axis),
              0);
    EXPECT_EQ(axis, 1);
  }
  EXPECT_EQ(g.calls, 0);
}

bool is_heap(const std::vector<double>& heap, int size, const std::vector<double>& errors) {
  for (int q = 2; q <= size; ++q) {
    if (errors[static_cast<int>(heap[q - 1]) - 1] > errors[static_cast<int>(heap[q / 2 - 1]) - 1])
      return false;
  }
  return true;
}

TEST(RegionHeap, KeepsTheLargestErrorOnTop) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0, 1);
  const int capacity = 300;
  std::vector<double> heap(capacity, 0.0), errors(capacity, 0.0);
  int size = 0;
  for (int step = 0; step < 2000; ++step) {
    if (size < capacity && (size == 0 || step % 3 != 0)) {
      ++size;
      errors[size - 1] = std::floor(u(gen) * 20);  // many ties
      restore_heap(size, size, heap.data(), errors.data());
    } else {
      const int top = static_cast<int>(heap[0]);
      errors[top - 1] = std::floor(u(gen) * 20);
      restore_heap(top, size, heap.data(), errors.data());
    }
    ASSERT_TRUE(is_heap(heap, size, errors)) << step;
    double largest = 0;
    for (int k = 0; k < size; ++k) largest = std::max(largest, errors[k]);
    ASSERT_EQ(errors[static_cast<int>(heap[0]) - 1], largest);
  }
}

TEST(RegionHeap, TiesNeverMove) {
  std::vector<double> heap(4, 0.0), errors = {5, 5, 5, 5};
  for (int k = 1; k <= 4; ++k) restore_heap(k, k, heap.data(), errors.data());
  EXPECT_EQ(heap, (std::vector<double>{1, 2, 3, 4}));  // a new region does not pass an equal parent
  errors[0] = 5;  // top changed to an equal error: stays
  restore_heap(1, 4, heap.data(), errors.data());
  EXPECT_EQ(heap, (std::vector<double>{1, 2, 3, 4}));
  errors[0] = 1;  // top drops: the left child wins the tie between children
  restore_heap(1, 4, heap.data(), errors.data());
  EXPECT_EQ(heap, (std::vector<double>{2, 4, 3, 1}));
}

}  // namespace
