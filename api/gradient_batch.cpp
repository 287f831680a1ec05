// ormid_log_probability_gradient_batch: rows shared out to POSIX threads
// one at a time. Row i runs on fresh method states started at stream
// row_offset + i of the context's seed, so its result does not depend on
// which thread runs it or when. With a progress callback the calling
// thread reports and the workers compute.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "api/call_checks.h"
#include "api/context.h"
#include "api/gradient_row.h"
#include "api/problem_form.h"
#include "common/export.h"

namespace ormid::api {
namespace {

struct GradientJob {
  const ormid_context* context;
  const SharedForm* form;
  const ormid_gradient_batch* batch;
  Tolerances tolerances;
  int64_t next = 0;   // next row to claim (atomic)
  int64_t done = 0;   // rows finished (atomic)
  int cancelled = 0;  // atomic
  pthread_mutex_t mutex;
  pthread_cond_t finished;
  int running = 0;             // worker threads still running (under mutex)
  int64_t first_invalid = -1;  // under mutex
  int first_invalid_code = ORMID_OK;
};

struct GradientWorker {
  GradientJob* job;
  MethodStates* states;
  GradientWork* work;
};

double* row_of(double* p, int64_t i, int64_t size) { return p ? p + i * size : nullptr; }

GradientOutputs outputs_of(const ormid_gradient_batch& b, int64_t i, int n) {
  const int64_t m = static_cast<int64_t>(n) * n;
  return GradientOutputs{row_of(b.d_lower, i, n), row_of(b.d_upper, i, n),
                         row_of(b.d_mean, i, n),  row_of(b.d_cov, i, m),
                         row_of(b.e_lower, i, n), row_of(b.e_upper, i, n),
                         row_of(b.e_mean, i, n),  row_of(b.e_cov, i, m)};
}

void record_invalid(GradientJob& job, int64_t i, int code) {
  pthread_mutex_lock(&job.mutex);
  if (job.first_invalid < 0 || i < job.first_invalid) {
    job.first_invalid = i;
    job.first_invalid_code = code;
  }
  pthread_mutex_unlock(&job.mutex);
}

void solve_gradient_row(GradientJob& job, GradientWorker& worker, int64_t i) {
  const ormid_gradient_batch& b = *job.batch;
  const SharedForm& form = *job.form;
  const int64_t offset = i * form.n;
  const GradientOutputs out = outputs_of(b, i, form.n);
  RowForm row;
  const int code = form_row(form, b.lower ? b.lower + offset : nullptr,
                            b.upper ? b.upper + offset : nullptr,
                            b.infinity ? b.infinity + offset : nullptr,
                            b.mean ? b.mean + offset : form.mean, row);
  const double nan = __builtin_nan("");
  GradientAnswer a{nan, nan, ORMID_STATUS_INVALID_ROW, 0, code};
  if (code == ORMID_OK) {
    start_stream(*job.context, *worker.states, form.method,
                 static_cast<uint64_t>(b.row_offset + i));
    a = gradient_row(*worker.states, form, row, job.tolerances, *worker.work, out);
  } else {
    gradient_not_computed(form.n, out);
  }
  if (a.code != ORMID_OK) record_invalid(job, i, a.code);
  b.log_value[i] = a.log_value;
  if (b.log_error) b.log_error[i] = a.log_error;
  b.status[i] = a.status;
  if (b.evaluations) b.evaluations[i] = a.evaluations;
  if (b.method)
    b.method[i] = a.method >= 0 ? a.method : (form.method == ORMID_AUTO ? ORMID_LATTICE : form.method);
}

void run_rows(GradientJob& job, GradientWorker& worker) {
  for (;;) {
    if (__atomic_load_n(&job.cancelled, __ATOMIC_ACQUIRE)) return;
    const int64_t i = __atomic_fetch_add(&job.next, 1, __ATOMIC_RELAXED);
    if (i >= job.batch->rows) return;
    solve_gradient_row(job, worker, i);
    __atomic_fetch_add(&job.done, 1, __ATOMIC_RELEASE);
  }
}

void* worker_main(void* arg) {
  GradientWorker& w = *static_cast<GradientWorker*>(arg);
  run_rows(*w.job, w);
  pthread_mutex_lock(&w.job->mutex);
  if (--w.job->running == 0) pthread_cond_signal(&w.job->finished);
  pthread_mutex_unlock(&w.job->mutex);
  return nullptr;
}

int machine_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

timespec after(double seconds) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  if (seconds > 1e6) seconds = 1e6;
  const long long ns = static_cast<long long>(seconds * 1e9);
  t.tv_sec += static_cast<time_t>(ns / 1000000000);
  t.tv_nsec += static_cast<long>(ns % 1000000000);
  if (t.tv_nsec >= 1000000000) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000;
  }
  return t;
}

int start_threads(GradientJob& job, GradientWorker* workers, pthread_t* threads, int first,
                  int count) {
  int started = 0;
  for (int k = first; k < count; ++k) {
    pthread_mutex_lock(&job.mutex);
    ++job.running;
    pthread_mutex_unlock(&job.mutex);
    if (pthread_create(&threads[started], nullptr, worker_main, &workers[k]) != 0) {
      pthread_mutex_lock(&job.mutex);
      --job.running;
      pthread_mutex_unlock(&job.mutex);
      break;
    }
    ++started;
  }
  return started;
}

void report_progress(GradientJob& job, const CallOptions& call) {
  const int64_t total = job.batch->rows;
  pthread_mutex_lock(&job.mutex);
  while (job.running > 0) {
    const timespec deadline = after(call.progress_interval);
    int rc = 0;
    while (job.running > 0 && rc != ETIMEDOUT)
      rc = pthread_cond_timedwait(&job.finished, &job.mutex, &deadline);
    if (job.running == 0) break;
    pthread_mutex_unlock(&job.mutex);
    const int64_t done = __atomic_load_n(&job.done, __ATOMIC_ACQUIRE);
    if (call.progress(call.progress_user, done, total) != 0)
      __atomic_store_n(&job.cancelled, 1, __ATOMIC_RELEASE);
    pthread_mutex_lock(&job.mutex);
  }
  pthread_mutex_unlock(&job.mutex);
}

int run_batch(ormid_context& context, const ormid_gradient_batch& batch,
              const CallOptions& call) {
  const int64_t rows = batch.rows;
  int threads = call.threads == 0 ? machine_cores() : call.threads;
  if (threads > rows) threads = static_cast<int>(rows);
  const int available = reserve_gradient_workers(context, threads);
  if (available < threads) threads = available;
  if (threads == 0) return ORMID_ERR_NO_MEMORY;

  GradientJob job;
  job.context = &context;
  job.form = context.form;
  job.batch = &batch;
  job.tolerances = call.tolerances;
  pthread_mutex_init(&job.mutex, nullptr);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&job.finished, &attr);
  pthread_condattr_destroy(&attr);

  GradientWorker workers[kMaxThreads];
  pthread_t handles[kMaxThreads];
  for (int k = 0; k < threads; ++k)
    workers[k] = GradientWorker{&job, context.workers[k], context.gradient_workers[k]};
  int code = ORMID_OK;
  int started = 0;
  if (call.progress) {
    started = start_threads(job, workers, handles, 0, threads);
    if (started == 0) {
      code = ORMID_ERR_THREAD;
      job.cancelled = 1;
    } else {
      report_progress(job, call);
    }
  } else {
    started = start_threads(job, workers, handles, 1, threads);
    run_rows(job, workers[0]);
  }
  for (int k = 0; k < started; ++k) pthread_join(handles[k], nullptr);
  pthread_cond_destroy(&job.finished);
  pthread_mutex_destroy(&job.mutex);

  const int64_t claimed = job.next < rows ? job.next : rows;
  for (int64_t i = claimed; i < rows; ++i) {
    gradient_not_computed(job.form->n, outputs_of(batch, i, job.form->n));
    batch.log_value[i] = __builtin_nan("");
    if (batch.log_error) batch.log_error[i] = __builtin_nan("");
    batch.status[i] = ORMID_STATUS_NOT_COMPUTED;
    if (batch.evaluations) batch.evaluations[i] = 0;
    if (batch.method) batch.method[i] = -1;
  }
  if (call.progress && code == ORMID_OK) call.progress(call.progress_user, job.done, rows);
  if (code != ORMID_OK) return code;
  if (job.cancelled) return ORMID_ERR_CANCELLED;
  return job.first_invalid_code;
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

extern "C" ORMID_EXPORT int ormid_log_probability_gradient_batch(
    ormid_context* context, const ormid_problem* problem, const ormid_gradient_batch* batch,
    const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code != ORMID_OK) return code;
  if (batch->rows < 0 || batch->row_offset < 0 || batch->row_offset > INT64_MAX - batch->rows)
    return ORMID_ERR_ROWS;
  if (batch->rows > 0 && (!batch->log_value || !batch->status)) return ORMID_ERR_NULL_ARGUMENT;
  code = form_shared(*problem, *context->form, context->work);
  if (code == ORMID_OK && problem->noncentrality) code = ORMID_ERR_NONCENTRALITY;
  // The densities of the identities are those of whole degrees of freedom.
  if (code == ORMID_OK && (context->form->nu < 0 || context->form->real_df > 0))
    code = ORMID_ERR_DEGREES_OF_FREEDOM;
  if (code != ORMID_OK || batch->rows == 0) return code;
  return run_batch(*context, *batch, call);
}
