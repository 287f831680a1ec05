// The library as a host sees it: exports loaded by name, the dll* wrappers'
// by-address double convention, truncation of n and confl.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host_library.h"
#include "ormid/quad.h"

namespace {

using ormid_test::HostLibrary;
using ormid_test::kQuadPath;

// Calls the quadrature library through pointers looked up by export name and checks the dll
// wrappers against known rules and the direct functions. The fixture loads the library for each
// test, and fn turns a name into a pointer typed by the header's declaration. The wrappers take
// sizes and parameters as addresses of doubles, and each wrapper call here must return 0. Cells
// prefilled with 9 reveal writes beyond the truncated size.
class QuadHost : public testing::Test {
 protected:
  HostLibrary lib{kQuadPath};
  template <class Fn>
  Fn fn(const char* name) {
    Fn f = lib.function<Fn>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
};

TEST_F(QuadHost, GaussMasterWrapperTruncatesSizeAndFamily) {
  ASSERT_TRUE(lib.loaded());
  auto dll = fn<decltype(&dllGaussMaster)>("dllGaussMaster");
  double x[3] = {9, 9, 9}, w[3] = {9, 9, 9};
  double n = 2.9, alf = 0, bet = 0, confl = 0.9;  // 2 nodes, Jacobi case in t
  EXPECT_EQ(dll(&n, &alf, &bet, &confl, x, w), 0);
  // The Legendre node u = (1 - 1/sqrt(3)) / 2 = 0.2113 appears as t = u / (1 - u) = 0.2679, which
  // is 2 - sqrt(3).
  EXPECT_NEAR(x[0], 2 - std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(x[1], 2 + std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(w[0], 0.5, 1e-15);
  EXPECT_NEAR(w[1], 0.5, 1e-15);
  // 2.9 must truncate to 2; rounding to 3 would overwrite this cell.
  EXPECT_EQ(x[2], 9.0);

  n = 1;
  alf = 2.5;
  confl = -1.5;  // truncates to -1: the Laguerre case, node 1 + alf
  EXPECT_EQ(dll(&n, &alf, &bet, &confl, x, w), 0);
  EXPECT_DOUBLE_EQ(x[0], 3.5);
  // A one-node rule carries the whole mass, 1.
  EXPECT_DOUBLE_EQ(w[0], 1.0);

  // Sizes that truncate to 0 or below write nothing.
  for (double size : {0.99, -0.5, -3.5, double(NAN), -1e300}) {
    double y[2] = {9, 9}, v[2] = {9, 9};
    EXPECT_EQ(dll(&size, &alf, &bet, &confl, y, v), 0);
    EXPECT_EQ(y[0], 9.0);
    EXPECT_EQ(v[0], 9.0);
  }
}

TEST_F(QuadHost, RuleWrappersMatchTheDirectFunctions) {
  auto jacobi = fn<decltype(&Jacobi)>("Jacobi");
  auto laguerre = fn<decltype(&Laguerre)>("Laguerre");
  auto dll_jacobi = fn<decltype(&dllJacobi)>("dllJacobi");
  auto dll_laguerre = fn<decltype(&dllLaguerre)>("dllLaguerre");
  auto dll_radau = fn<decltype(&dllRadauJacobi)>("dllRadauJacobi");
  auto dll_lobatto = fn<decltype(&dllLobattoJacobi)>("dllLobattoJacobi");
  auto dll_hermite = fn<decltype(&dllHermite)>("dllHermite");
  auto radau = fn<decltype(&Radau_Jacobi)>("Radau_Jacobi");
  auto lobatto = fn<decltype(&Lobatto_Jacobi)>("Lobatto_Jacobi");
  auto hermite = fn<decltype(&Hermite)>("Hermite");

  // The size 7.7 must act as 7, the length of the vectors; rounding it to 8 would write past their
  // ends.
  double n = 7.7, alf = -0.25, bet = 1.5;
  std::vector<double> x(7), w(7), y(7), v(7);
  double w0, w1, v0, v1;
  EXPECT_EQ(dll_jacobi(&n, &alf, &bet, x.data(), w.data()), 0);
  jacobi(7, alf, bet, y.data(), v.data());
  EXPECT_EQ(x, y);
  EXPECT_EQ(w, v);
  EXPECT_EQ(dll_laguerre(&n, &alf, x.data(), w.data()), 0);
  laguerre(7, alf, y.data(), v.data());
  EXPECT_EQ(x, y);
  EXPECT_EQ(w, v);
  EXPECT_EQ(dll_radau(&n, &alf, &bet, x.data(), w.data(), &w0), 0);
  radau(7, alf, bet, y.data(), v.data(), &v0);
  EXPECT_EQ(x, y);
  EXPECT_EQ(w, v);
  EXPECT_EQ(w0, v0);
  EXPECT_EQ(dll_lobatto(&n, &alf, &bet, x.data(), w.data(), &w0, &w1), 0);
  lobatto(7, alf, bet, y.data(), v.data(), &v0, &v1);
  EXPECT_EQ(x, y);
  EXPECT_EQ(w, v);
  EXPECT_EQ(w0, v0);
  EXPECT_EQ(w1, v1);
  EXPECT_EQ(dll_hermite(&n, &alf, x.data(), w.data()), 0);
  hermite(7, alf, y.data(), v.data());
  EXPECT_EQ(x, y);
  EXPECT_EQ(w, v);
}

TEST_F(QuadHost, SmallRulesThroughTheWrappers) {
  auto dll_radau = fn<decltype(&dllRadauJacobi)>("dllRadauJacobi");
  auto dll_lobatto = fn<decltype(&dllLobattoJacobi)>("dllLobattoJacobi");
  auto dll_hermite = fn<decltype(&dllHermite)>("dllHermite");
  double zero = 0, one = 1, two = 2, three = 3;
  double x[3], w[3], w0, w1;
  EXPECT_EQ(dll_radau(&one, &zero, &zero, x, w, &w0), 0);
  // With the fixed node at 0 this rule is exact up to degree 2: 0.75 * 2/3 = 1/2 and 0.75 * 4/9 =
  // 1/3, the moments of the uniform density on (0, 1).
  EXPECT_NEAR(x[0], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w[0], 0.75, 1e-15);
  EXPECT_NEAR(w0, 0.25, 1e-15);
  EXPECT_EQ(dll_lobatto(&two, &zero, &zero, x, w, &w0, &w1), 0);
  // Both ends are fixed nodes here, so the weights 1/12 at 0 and at 1 leave 5/12 for each inner
  // node.
  EXPECT_NEAR(x[0], (5 - std::sqrt(5.0)) / 10, 1e-15);
  EXPECT_NEAR(w0, 1.0 / 12.0, 1e-15);
  EXPECT_NEAR(w1, 1.0 / 12.0, 1e-15);
  EXPECT_EQ(dll_hermite(&three, &zero, x, w), 0);
  EXPECT_NEAR(x[2], std::sqrt(1.5), 1e-15);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_NEAR(w[1], 2.0 / 3.0, 1e-15);
}

// A negative odd size would put the middle node of the Hermite rule before
// the arrays; nothing is written.
TEST_F(QuadHost, NegativeHermiteSizeWritesNothing) {
  auto dll_hermite = fn<decltype(&dllHermite)>("dllHermite");
  double cells[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  double n = -3, alf = 0;
  // x starts at cells[4] and w at cells[6], so a write at x[-1] would land in cells[3] and be
  // noticed.
  EXPECT_EQ(dll_hermite(&n, &alf, cells + 4, cells + 6), 0);
  for (double c : cells) EXPECT_EQ(c, 9.0);
}

}  // namespace
