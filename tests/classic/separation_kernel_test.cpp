// The vector kernels of the separation integrand against the scalar code,
// to the bit: blocks of points (values, the sampled variables and the
// density cache left behind), the crude and Korobov passes over blocks
// against the same passes point by point, and whole methods, each for every
// kernel this processor runs.
#include <gtest/gtest.h>

#include "bit_patterns.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mvt/classic/crude_monte_carlo.h"
#include "mvt/classic/korobov_lattice.h"
#include "mvt/classic/library_state.h"
#include "mvt/classic/separation_integrand.h"
#include "mvt/classic/separation_kernels.h"

namespace {

using namespace ormid::classic;

// Checks that the block kernels give the same bits as the scalar code at three levels: single
// blocks of points, crude and Korobov passes, and complete methods. Each test sets up two separate
// library states from the same problem, runs one path on each, and compares results together with
// the sampled variables and density cache left behind. Where passes or methods run, the uniform
// generators must also stand at the same position afterwards. The scalar kernel, first in the
// table, is the reference for the other kernels, and is itself compared with point-by-point
// evaluation in the pass test.
std::vector<SeparationKernel> kernels() {
  int count = 0;
  const SeparationKernel* k = available_separation_kernels(&count);
  return std::vector<SeparationKernel>(k, k + count);
}

TEST(SeparationKernels, ScalarAndBaselineAlwaysRunAndThePreferredIsTheLast) {
  const std::vector<SeparationKernel> k = kernels();
  ASSERT_GE(k.size(), 2u);
  EXPECT_STREQ(k[0].name, "scalar");
  EXPECT_STREQ(k[1].name, "baseline");
  int count = 0;
  const SeparationKernel* table = available_separation_kernels(&count);
  // Compares addresses, not contents: the preferred kernel has to be the table's own last entry,
  // so a copy with equal fields would fail.
  EXPECT_EQ(&preferred_separation_kernel(), &table[count - 1]);
#if defined(__x86_64__)
  // The table has exactly three entries when the processor has AVX2. The builtin returns an int
  // that is merely nonzero on success, hence the comparison with 0 before the two truth values are
  // matched.
  EXPECT_EQ(k.size() == 3, __builtin_cpu_supports("avx2") != 0);
#endif
}

// One rectangle problem; `name` serves only the failure messages. `corr` holds the strictly lower
// correlations row by row: (2,1), (3,1), (3,2), and so on. Code 0 uses only the upper limit, 1
// only the lower, 2 both, and a negative code neither.
struct Problem {
  const char* name;
  int n, nu;
  std::vector<double> lower, upper, corr;
  std::vector<int> infi;
};

// Equicorrelated problems of every size class and of the closed-form and
// series degrees of freedom, and problems built for the rare branches:
// limits in the far tails, reversed (empty) intervals, dependent rows.
std::vector<Problem> problems() {
  std::vector<Problem> out;
  auto equi = [](const char* name, int n, int nu, double rho, double lo, double up) {
    Problem p{name, n, nu, std::vector<double>(n, lo), std::vector<double>(n, up),
              std::vector<double>(n * (n - 1) / 2 + 1, rho), std::vector<int>(n, 2)};
    // The order of these two loops matters where they meet: for n = 10 the first sets indices 2, 5
    // and 8 to code 0, the second sets 1, 5 and 9 to code 1, so index 5 ends as 1. Index 0 always
    // keeps both limits.
    for (int i = 2; i < n; i += 3) p.infi[i] = 0;
    for (int i = 1; i < n; i += 4) p.infi[i] = 1;
    return p;
  };
  for (int nu : {1, 2, 3, 4, 7}) {
    out.push_back(equi("three", 3, nu, 0.5, -1.5, 2.0));
    // Ten equicorrelated variables need a correlation above -1/9, so -0.05 still gives a positive
    // definite matrix.
    out.push_back(equi("ten, negative correlation", 10, nu, -0.05, -1.0, 2.5));
  }
  out.push_back(equi("twenty", 20, 5, 0.3, -2.0, 2.0));
  out.push_back(equi("many degrees of freedom", 6, 1000, 0.4, -2.0, 1.0));
  out.push_back(equi("far lower tail", 4, 25, 0.9, -14.0, -8.0));
  out.push_back(equi("far lower tail, nu 3", 4, 3, 0.95, -3000.0, -900.0));
  {
    Problem p = equi("doubly infinite and reversed", 5, 6, 0.2, -1.0, 1.0);
    // A doubly infinite variable is counted in `infis` and drops out of the integration, leaving
    // dimension 5 - 1 - 1 = 3.
    p.infi[4] = -1;
    // Index 3 still has code 2, so both limits are read and [0.5, 0.3] is empty. This supplies the
    // zero values that the block test insists on meeting.
    p.lower[3] = 0.5;
    p.upper[3] = 0.3;
    out.push_back(p);
  }
  {
    // Variables 1 and 3 equal, 2 and 4 opposite: dependent rows.
    Problem p{"dependent rows", 5, 6, {-1.0, -0.5, -0.8, -1.2, -2.0}, {1.0, 1.5, 0.9, 0.7, 2.0},
              {0.3, 1.0, 0.3, -0.3, -1.0, -0.3, 0.2, 0.1, 0.2, -0.1}, {2, 2, 2, 1, 0}};
    out.push_back(p);
  }
  return out;
}

// Sets up `s` for q; returns the integration dimension.
int prepare(ClassicLibraryState& s, const Problem& q) {
  int infis = 0;
  double d, e;
  const double status = setup_integrand(s.integrand, q.n, q.nu, q.corr.data(), q.lower.data(),
                                        q.upper.data(), q.infi.data(), &infis, &d, &e);
  // A fatal assertion cannot be used in a function that returns a value, so a refused setup is
  // reported here and the caller carries on.
  EXPECT_EQ(status, 0.0) << q.name;
  // The first variable's interval comes directly from the distribution function and needs no
  // sampling, so twenty finite variables give dimension 19.
  return q.n - infis - 1;
}

void expect_same_state(const ClassicLibraryState& got, const ClassicLibraryState& expected,
                       const std::string& where) {
  // Compares the whole array, including entries this problem never wrote, so both states must have
  // had the same history. A fatal failure leaves only this helper; the calling test continues.
  ASSERT_EQ(std::memcmp(got.integrand.y, expected.integrand.y, sizeof got.integrand.y), 0) << where;
  ASSERT_EQ(bits(got.density.nuold), bits(expected.density.nuold)) << where;
  ASSERT_EQ(bits(got.density.constant), bits(expected.density.constant)) << where;
}

TEST(SeparationKernels, BlocksAgreeWithTheScalarKernelToTheBit) {
  const std::vector<SeparationKernel> ks = kernels();
  int zeros = 0;
  for (const Problem& q : problems()) {
    for (size_t k = 1; k < ks.size(); ++k) {
      static ClassicLibraryState scalar;
      static ClassicLibraryState lanes;
      // The states are static and outlive each iteration, so both are reset to keep an earlier
      // problem's variables and cache out of the comparison.
      scalar = ClassicLibraryState();
      lanes = ClassicLibraryState();
      const int dim = prepare(scalar, q);
      ASSERT_EQ(prepare(lanes, q), dim);
      ASSERT_GE(dim, 1) << q.name;
      const SeparationBlockIntegrand reference(scalar.integrand, scalar.density, dim, ks[0]);
      const SeparationBlockIntegrand tested(lanes.integrand, lanes.density, dim, ks[k]);
      Uniforms u{11};
      for (int round = 0; round < 48; ++round) {
        // Every block size, and the ends of the unit interval among the points.
        const int count = 1 + round % kClassicBlockPoints;
        // Stored variable by variable: point p of variable j is at j * kClassicBlockPoints + p.
        // The stride stays the full block size even when `count` is smaller.
        double xt[kMaxClassicDimension * kClassicBlockPoints];
        for (int j = 0; j < dim; ++j)
          for (int p = 0; p < count; ++p) {
            const double x = u.next();
            // For example, 0.013 becomes exactly 0, 0.99 becomes exactly 1, and 0.4 is left alone.
            xt[j * kClassicBlockPoints + p] = x < 0.02 ? 0.0 : x > 0.98 ? 1.0 : x;
          }
        double expected[kClassicBlockPoints], got[kClassicBlockPoints];
        reference.block(count, xt, expected);
        tested.block(count, xt, got);
        const std::string where = std::string(ks[k].name) + ", " + q.name + ", round " + std::to_string(round);
        for (int p = 0; p < count; ++p) {
          ASSERT_EQ(bits(got[p]), bits(expected[p])) << where << ", point " << p;
          zeros += expected[p] == 0.0;
        }
        expect_same_state(lanes, scalar, where);
      }
    }
  }
  // Without this check the test could pass while never reaching the empty-interval branch.
  EXPECT_GT(zeros, 0) << "no point met an empty interval";
}

// The passes over blocks against the same passes point by point, with
// batch and rule sizes that end in the middle of a block.
TEST(SeparationKernels, BlockPassesAgreeWithPointByPointPassesToTheBit) {
  for (const SeparationKernel& k : kernels()) {
    for (const Problem& q : problems()) {
      // Leaves out only the twenty-variable problem.
      if (q.n > 10) continue;
      static ClassicLibraryState by_point;
      static ClassicLibraryState by_block;
      by_point = ClassicLibraryState();
      by_block = ClassicLibraryState();
      const int dim = prepare(by_point, q);
      prepare(by_block, q);
      // Needs no capture because `by_point` is static; a local state would have to be captured by
      // reference.
      auto point = [](int d, const double* x) {
        return evaluate_integrand(by_point.integrand, by_point.density, d, x);
      };
      const SeparationBlockIntegrand block(by_block.integrand, by_block.density, dim, k);
      const std::string where = std::string(k.name) + ", " + q.name;
      // These outlive the batch loop, so each batch after the first starts from the combination
      // its predecessors left. The flag `batch != 10` is false only for the first batch.
      CrudeCombination c1, c2;
      for (int batch : {10, 17, 33, 131}) {
        double e1, v1 = 0, e2, v2 = 0;
        crude_batch(by_point.uniform, c1, dim, batch, point, &e1, &v1, batch != 10, 0.5);
        crude_batch(by_block.uniform, c2, dim, batch, block, &e2, &v2, batch != 10, 0.5);
        ASSERT_EQ(bits(v2), bits(v1)) << where << ", crude batch " << batch;
        ASSERT_EQ(bits(e2), bits(e1)) << where << ", crude batch " << batch;
        expect_same_state(by_block, by_point, where);
      }
      KorobovProgress p1, p2;
      double e1, v1, e2, v2;
      int s1, s2;
      // The generators were already advanced by the crude batches, so this pass also depends on
      // both paths having drawn equally often.
      korobov_lattice(by_point.uniform, p1, dim, 0, 6000, point, 0.0, 0.0, &e1, &v1, &s1, 0.5);
      korobov_lattice(by_block.uniform, p2, dim, 0, 6000, block, 0.0, 0.0, &e2, &v2, &s2, 0.5);
      ASSERT_EQ(bits(v2), bits(v1)) << where << ", Korobov";
      ASSERT_EQ(bits(e2), bits(e1)) << where << ", Korobov";
      ASSERT_EQ(s2, s1) << where;
      expect_same_state(by_block, by_point, where);
      // Equal next draws show that both paths used up the same number of uniforms. The extra draw
      // does no harm, since the states are reset for the next problem.
      ASSERT_EQ(ormid::next_uniform(by_block.uniform), ormid::next_uniform(by_point.uniform)) << where;
    }
  }
}

TEST(SeparationKernels, MethodsAgreeWithTheScalarKernelToTheBit) {
  struct Run {
    int maxevl;
    double eps;
  };
  const Run runs[] = {{200, 1e-3}, {3000, 1e-4}, {12000, 1e-6}};
  const std::vector<SeparationKernel> ks = kernels();
  for (size_t k = 1; k < ks.size(); ++k) {
    static ClassicLibraryState reference;
    static ClassicLibraryState tested;
    // Reset once per kernel, not per problem: generator, density cache and Korobov progress carry
    // over through all problems, budgets and methods, so an early divergence can also surface in
    // later runs.
    reference = ClassicLibraryState();
    tested = ClassicLibraryState();
    KorobovProgress p1, p2;
    for (const Problem& q : problems()) {
      for (const Run& run : runs) {
        for (int method = 0; method < 2; ++method) {
          double e1, v1, e2, v2;
          int s1, s2;
          if (method == 0) {
            crude_monte_carlo_with(ks[0], reference, q.n, q.nu, q.lower.data(), q.upper.data(),
                                   q.infi.data(), q.corr.data(), run.maxevl, run.eps, 0.0, &e1, &v1, &s1);
            crude_monte_carlo_with(ks[k], tested, q.n, q.nu, q.lower.data(), q.upper.data(),
                                   q.infi.data(), q.corr.data(), run.maxevl, run.eps, 0.0, &e2, &v2, &s2);
          } else {
            korobov_method_with(ks[0], reference, p1, q.n, q.nu, q.lower.data(), q.upper.data(),
                                q.infi.data(), q.corr.data(), run.maxevl, run.eps, 0.0, &e1, &v1, &s1);
            korobov_method_with(ks[k], tested, p2, q.n, q.nu, q.lower.data(), q.upper.data(),
                                q.infi.data(), q.corr.data(), run.maxevl, run.eps, 0.0, &e2, &v2, &s2);
          }
          const std::string where = std::string(ks[k].name) + ", " + q.name + ", " +
                                    (method == 0 ? "crude" : "Korobov") + ", budget " +
                                    std::to_string(run.maxevl);
          ASSERT_EQ(bits(v2), bits(v1)) << where;
          ASSERT_EQ(bits(e2), bits(e1)) << where;
          ASSERT_EQ(s2, s1) << where;
          expect_same_state(tested, reference, where);
        }
      }
    }
    // The progress objects are compared only after the last run, when they reflect the whole
    // sequence of Korobov calls.
    ASSERT_EQ(p2.np, p1.np);
    ASSERT_EQ(p2.sampls, p1.sampls);
    ASSERT_EQ(ormid::next_uniform(tested.uniform), ormid::next_uniform(reference.uniform)) << ks[k].name;
  }
}

}  // namespace
