// Several threads, each with its own context and Sobol generator, use the
// library at once on shared read-only inputs, with batches that run worker
// threads of their own. Every thread must get, to the bit, what the same
// work gives when done alone. Run under ThreadSanitizer by the tsan
// workflow; exits nonzero on any difference.
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "ormid/ormid.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRows = 12;
constexpr int kDim = 5;

struct Shared {
  double corr[kDim * (kDim - 1) / 2];
  double lower[kRows * kDim];
  double upper[kRows * kDim];
  double mean[kRows * kDim];
  double cov[kDim * kDim];
};

Shared g_shared;  // written before any thread starts, then only read

// What one run leaves behind. It depends only on the id and the shared inputs, so two runs with
// the same id can be compared bit by bit.
struct Work {
  int id;
  double values[64];
  int count;
  int failed;
};

// Has no bounds check: a run adds 27 values to the 64 places, so count again when adding more.
void add(Work& w, double v) { w.values[w.count++] = v; }

void run(Work& w) {
  const int methods[4] = {ORMID_LATTICE, ORMID_CRUDE, ORMID_SPHERICAL, ORMID_SUBREGION};
  // Ids 0 to 5 give lattice, crude, spherical, subregion, lattice, crude, so different methods run
  // side by side.
  const int method = methods[w.id % 4];
  ormid_context* c = ormid_context_create(1000 + w.id, nullptr);
  if (!c) {
    w.failed = 1;
    return;
  }
  ormid_problem p;
  ormid_problem_init(&p);
  p.dimension = kDim;
  p.method = method;
  p.df = method == ORMID_LATTICE ? (w.id % 2 ? 0 : 4) : 4;
  p.correlation = g_shared.corr;
  p.lower = g_shared.lower;
  p.upper = g_shared.upper;
  ormid_options o;
  ormid_options_init(&o);
  o.maxpts = 20000;
  o.threads = 2;
  ormid_result r;
  ormid_result_init(&r);
  // Two calls on one context, so state carried from the first into the second is compared too.
  for (int k = 0; k < 2; ++k) {
    w.failed |= ormid_probability(c, &p, &o, &r) != ORMID_OK;
    add(w, r.value);
  }
  double value[kRows], error[kRows];
  int status[kRows];
  ormid_batch b;
  ormid_batch_init(&b);
  b.rows = kRows;
  b.row_offset = w.id;
  b.lower = g_shared.lower;
  b.upper = g_shared.upper;
  b.mean = g_shared.mean;
  b.value = value;
  b.error = error;
  b.status = status;
  ormid_problem general = p;
  // The copy describes its matrix by covariance, so the correlation is cleared; p keeps it for the
  // single calls below.
  general.correlation = nullptr;
  general.covariance = g_shared.cov;
  w.failed |= ormid_probability_batch(c, &general, &b, &o) != ORMID_OK;
  for (int i = 0; i < kRows; ++i) add(w, value[i]);
  // Gradients: a batch on worker threads and a single call.
  constexpr int kGradientRows = 3;
  double log_value[kGradientRows], d_upper[kGradientRows * kDim];
  double d_cov[kGradientRows * kDim * kDim];
  int gradient_status[kGradientRows];
  ormid_gradient_batch gb;
  ormid_gradient_batch_init(&gb);
  gb.rows = kGradientRows;
  gb.row_offset = w.id;
  gb.lower = g_shared.lower;
  gb.upper = g_shared.upper;
  gb.log_value = log_value;
  gb.status = gradient_status;
  gb.d_upper = d_upper;
  gb.d_cov = d_cov;
  // A copy, so that the looser tolerance does not reach the quantile call, which uses o.
  ormid_options go = o;
  go.releps = 1e-3;
  w.failed |= ormid_log_probability_gradient_batch(c, &general, &gb, &go) != ORMID_OK;
  for (int i = 0; i < kGradientRows; ++i) {
    // From each row, the first upper derivative and the covariance derivative of variables 0 and
    // 1.
    add(w, d_upper[i * kDim]);
    add(w, d_cov[i * kDim * kDim + 1]);
  }
  ormid_log_result lr;
  ormid_log_result_init(&lr);
  // Overwrites the start of the batch's buffers, so the batch's values must have been added before
  // this.
  w.failed |= ormid_log_probability_gradient(c, &p, &go, &lr, nullptr, d_upper, nullptr,
                                             d_cov) != ORMID_OK;
  add(w, d_upper[1]);
  add(w, d_cov[2]);
  ormid_quantile_result q;
  ormid_quantile_result_init(&q);
  // The quantile uses the lattice method in every thread; set only now because the calls above
  // need the thread's own method.
  p.method = ORMID_LATTICE;
  w.failed |= ormid_quantile(c, &p, 0.9, ORMID_TAIL_BOTH, 0, &o, &q) != ORMID_OK;
  add(w, q.quantile);
  ormid_context_free(c);

  // One to six dimensions, which x has room for. Id 2 takes three dimensions, skips 200 points and
  // keeps the first coordinate of the 20th point after them.
  ormid_sobol* s = ormid_sobol_create(1 + w.id % 6, nullptr);
  double x[6] = {};
  ormid_sobol_skip(s, 100 * w.id);
  for (int k = 0; k < 20; ++k) ormid_sobol_next(s, x);
  add(w, x[0]);
  ormid_sobol_free(s);
  double cdf[kDim];
  ormid_univariate_cdf(kDim, g_shared.upper, nullptr, nullptr, w.id, cdf);
  add(w, cdf[w.id % kDim]);
  double nodes[8], weights[8];
  ormid_gauss_rule(ORMID_RULE_HERMITE, 8, 0.5 * w.id, 0, nodes, weights, nullptr, nullptr);
  add(w, nodes[7]);
  // A rule large enough to be swept along its differential equation.
  std::vector<double> big_x(301), big_w(301);
  ormid_gauss_rule(ORMID_RULE_JACOBI, 301, 0.5 * w.id, 1.0, big_x.data(), big_w.data(), nullptr,
                   nullptr);
  // The middle node and the last weight in one sum.
  add(w, big_x[150] + big_w[300]);
}

void* thread_main(void* arg) {
  run(*static_cast<Work*>(arg));
  return nullptr;
}

}  // namespace

int main() {
  // Packed row by row below the diagonal, (1,0), (2,0), (2,1) and so on; the values go from 0.35
  // for neighbours to 0.5 for variables 4 and 0.
  for (int i = 1, k = 0; i < kDim; ++i)
    for (int j = 0; j < i; ++j) g_shared.corr[k++] = 0.3 + 0.05 * (i - j);
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kDim; ++i) {
      // Lower limits stay at or below -1.5 and upper ones at or above 0.5, so no rectangle is
      // empty.
      g_shared.lower[r * kDim + i] = -1.5 - 0.1 * ((r + i) % 5);
      g_shared.upper[r * kDim + i] = 0.5 + 0.1 * ((r * 2 + i) % 7);
      g_shared.mean[r * kDim + i] = 0.02 * ((r + i) % 3);
    }
  // Standard deviations 1 + 0.1 i with a common correlation of 0.25: entry (1,1) is 1.21 and entry
  // (0,1) is 0.275.
  for (int i = 0; i < kDim; ++i)
    for (int j = 0; j < kDim; ++j)
      g_shared.cov[i * kDim + j] = (i == j ? 1.0 : 0.25) * (1 + 0.1 * i) * (1 + 0.1 * j);

  // Sized once and never grown, because the threads hold pointers to the elements.
  std::vector<Work> alone(kThreads), together(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    alone[t] = Work{t, {}, 0, 0};
    together[t] = Work{t, {}, 0, 0};
    // Every solo run ends before the first thread starts; otherwise it would not be work done
    // alone.
    run(alone[t]);
  }
  pthread_t threads[kThreads];
  for (int t = 0; t < kThreads; ++t)
    if (pthread_create(&threads[t], nullptr, thread_main, &together[t]) != 0) return 2;
  // The results in together may be read only after these joins.
  for (int t = 0; t < kThreads; ++t) pthread_join(threads[t], nullptr);

  int differences = 0;
  for (int t = 0; t < kThreads; ++t) {
    // Checked first, since two runs that fail in the same way could otherwise pass as identical.
    if (alone[t].failed || together[t].failed) {
      printf("thread %d: a call failed\n", t);
      ++differences;
    }
    // The counts must agree before the bytes are compared, as the length comes from the solo run
    // alone.
    if (alone[t].count != together[t].count ||
        memcmp(alone[t].values, together[t].values, sizeof(double) * alone[t].count) != 0) {
      printf("thread %d: results differ from the same work done alone\n", t);
      ++differences;
    }
  }
  printf("%d threads, %d results each: %s\n", kThreads, alone[0].count,
         differences ? "DIFFERENT" : "identical");
  return differences ? 1 : 0;
}
