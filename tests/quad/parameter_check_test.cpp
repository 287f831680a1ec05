// A parameter out of range ends the host process: each case runs in a
// child process whose standard error and output arrays the test examines.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "host_library.h"
#include "ormid/quad.h"

namespace {

using ormid_test::HostLibrary;
using ormid_test::kQuadPath;

// Each library call runs in a forked child, which writes to arrays in memory shared with the
// parent and sends its standard error down a pipe. The parent fills the arrays with a sentinel
// before the fork, reads the pipe to its end, collects the exit status and then looks for changed
// cells. The fixture resolves the exports beforehand, so the child inherits ready function
// pointers. One test expects out-of-range values to give exit status 1, an exact message and
// intact arrays; the other expects accepted values to let the call return.
constexpr int kCells = 16;
constexpr double kSentinel = -4242.5;
// Must differ from the status 1 expected of a rejection, or a call that returned could pass for
// one that ended the process.
constexpr int kReturned = 77;  // child exit status when the call came back

// The defaults describe a run that did not take place: when mmap or pipe fails, exited stays false
// and the tests fail on it.
struct Outcome {
  bool exited = false;
  int status = -1;
  std::string message;
  bool arrays_untouched = true;
};

// Runs `call(x, w, w0, w1)` in a child process on arrays shared with the
// parent.
Outcome run_in_child(const std::function<void(double*, double*, double*, double*)>& call) {
  // MAP_SHARED lets the parent see what the child writes; with a private mapping arrays_untouched
  // would stay true whatever the call did.
  void* shared = mmap(nullptr, 4 * kCells * sizeof(double), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  Outcome outcome;
  if (shared == MAP_FAILED) return outcome;
  double* cells = static_cast<double*>(shared);
  for (int i = 0; i < 4 * kCells; ++i) cells[i] = kSentinel;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return outcome;
  // Text still buffered at the fork would exist in both processes and could reach the pipe as part
  // of the message.
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    call(cells, cells + kCells, cells + 2 * kCells, cells + 3 * kCells);
    // _exit skips the exit handlers and stream flushing inherited from the test program, and keeps
    // the child from running on into the remaining tests.
    _exit(kReturned);
  }
  // read reports end of file only once every write end is closed, so keeping this one open would
  // block the loop below for good.
  close(pipe_ends[1]);
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) outcome.message.append(buffer, got);
  close(pipe_ends[0]);
  int wait_status = 0;
  // Waiting comes after the pipe is drained because a child blocked on a full pipe would not exit.
  waitpid(child, &wait_status, 0);
  outcome.exited = WIFEXITED(wait_status);
  // Meaningful only if exited is true, as a child killed by a signal has no exit status.
  outcome.status = WEXITSTATUS(wait_status);
  for (int i = 0; i < 4 * kCells; ++i) outcome.arrays_untouched &= cells[i] == kSentinel;
  munmap(shared, 4 * kCells * sizeof(double));
  return outcome;
}

std::string message_for(double value) {
  char text[128];
  snprintf(text, sizeof text, "Gauss package: parameter out of range: %g\n", value);
  return text;
}

class ParameterCheck : public testing::Test {
 protected:
  HostLibrary lib{kQuadPath};
  template <class Fn>
  Fn fn(const char* name) {
    Fn f = lib.function<Fn>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
};

TEST_F(ParameterCheck, RejectedParametersEndTheProcessBeforeAnyOutput) {
  ASSERT_TRUE(lib.loaded());
  auto jacobi = fn<decltype(&Jacobi)>("Jacobi");
  auto laguerre = fn<decltype(&Laguerre)>("Laguerre");
  auto check = fn<decltype(&GaussCheck)>("GaussCheck");
  auto radau_jacobi = fn<decltype(&Radau_Jacobi)>("Radau_Jacobi");
  auto lobatto = fn<decltype(&Lobatto_Jacobi)>("Lobatto_Jacobi");
  auto radau_laguerre = fn<decltype(&Radau_Laguerre)>("Radau_Laguerre");
  auto hermite = fn<decltype(&Hermite)>("Hermite");
  auto even_hermite = fn<decltype(&Even_Hermite)>("Even_Hermite");
  auto odd_hermite = fn<decltype(&Odd_Hermite)>("Odd_Hermite");
  auto dll_jacobi = fn<decltype(&dllJacobi)>("dllJacobi");
  auto dll_laguerre = fn<decltype(&dllLaguerre)>("dllLaguerre");
  auto dll_radau = fn<decltype(&dllRadauJacobi)>("dllRadauJacobi");
  auto dll_lobatto = fn<decltype(&dllLobattoJacobi)>("dllLobattoJacobi");
  auto dll_hermite = fn<decltype(&dllHermite)>("dllHermite");

  using Call = std::function<void(double*, double*, double*, double*)>;
  struct Case {
    const char* what;
    // The value the message must name. With alf -2 and bet -3 both out of range it is -2, which
    // fixes the order of the checks.
    double reported;
    Call call;
  };
  static double three = 3, minus_one = -1, half = 0.5, not_a_number = NAN;
  // NaN fails every ordered comparison, so a test for alf <= -1 would let it through. The Hermite
  // case of size -3 requires alf to be checked even when there are no nodes to compute.
  const Case cases[] = {
      {"Jacobi alf -1", -1, [&](double* x, double* w, double*, double*) { jacobi(3, -1, 0.5, x, w); }},
      {"Jacobi bet -1.5", -1.5, [&](double* x, double* w, double*, double*) { jacobi(3, 0.5, -1.5, x, w); }},
      {"Jacobi alf before bet", -2, [&](double* x, double* w, double*, double*) { jacobi(3, -2, -3, x, w); }},
      {"Jacobi alf NaN", NAN, [&](double* x, double* w, double*, double*) { jacobi(3, NAN, 0, x, w); }},
      {"Laguerre alf -1", -1, [&](double* x, double* w, double*, double*) { laguerre(3, -1, x, w); }},
      {"Laguerre alf -inf", -INFINITY, [&](double* x, double* w, double*, double*) { laguerre(3, -INFINITY, x, w); }},
      {"GaussCheck -1e300", -1e300, [&](double*, double*, double*, double*) { check(-1e300); }},
      {"Radau_Jacobi bet -1", -1, [&](double* x, double* w, double* w0, double*) { radau_jacobi(2, 0, -1, x, w, w0); }},
      {"Lobatto_Jacobi alf -1", -1, [&](double* x, double* w, double* w0, double* w1) { lobatto(2, -1, 0, x, w, w0, w1); }},
      {"Lobatto_Jacobi bet NaN", NAN, [&](double* x, double* w, double* w0, double* w1) { lobatto(2, 0, NAN, x, w, w0, w1); }},
      {"Radau_Laguerre alf -1", -1, [&](double* x, double* w, double* w0, double*) { radau_laguerre(2, -1, x, w, w0); }},
      {"Hermite odd alf -1", -1, [&](double* x, double* w, double*, double*) { hermite(3, -1, x, w); }},
      {"Hermite even alf -3", -3, [&](double* x, double* w, double*, double*) { hermite(4, -3, x, w); }},
      {"Hermite negative n", -1, [&](double* x, double* w, double*, double*) { hermite(-3, -1, x, w); }},
      {"Even_Hermite alf -1", -1, [&](double* x, double* w, double*, double*) { even_hermite(4, -1, x, w); }},
      {"Odd_Hermite alf -1.5", -1.5, [&](double* x, double* w, double* w0, double*) { odd_hermite(5, -1.5, x, w, w0); }},
      {"dllJacobi", -1, [&](double* x, double* w, double*, double*) { dll_jacobi(&three, &minus_one, &half, x, w); }},
      {"dllLaguerre NaN", NAN, [&](double* x, double* w, double*, double*) { dll_laguerre(&three, &not_a_number, x, w); }},
      {"dllRadauJacobi", -1, [&](double* x, double* w, double* w0, double*) { dll_radau(&three, &half, &minus_one, x, w, w0); }},
      {"dllLobattoJacobi", -1, [&](double* x, double* w, double* w0, double* w1) { dll_lobatto(&three, &minus_one, &half, x, w, w0, w1); }},
      {"dllHermite", -1, [&](double* x, double* w, double*, double*) { dll_hermite(&three, &minus_one, x, w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_in_child(c.call);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, message_for(c.reported));
    EXPECT_TRUE(outcome.arrays_untouched);
  }
}

TEST_F(ParameterCheck, ParametersAboveMinusOneAreAccepted) {
  auto check = fn<decltype(&GaussCheck)>("GaussCheck");
  auto jacobi = fn<decltype(&Jacobi)>("Jacobi");
  const Outcome outcome = run_in_child([&](double* x, double* w, double*, double*) {
    check(-0.999);
    check(INFINITY);
    // This call also exercises the sentinel check itself: its writes must show up in the parent.
    jacobi(2, -0.999, -0.999, x, w);
  });
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.message, "");
  EXPECT_FALSE(outcome.arrays_untouched);
}

}  // namespace
