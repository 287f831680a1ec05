// ormid_probability_batch: rows shared out to POSIX threads one at a time.
// Row i runs on fresh method states started at stream row_offset + i of the
// context's seed, so its result does not depend on which thread runs it or
// when. The calling thread works too, unless it reports progress, in which
// case it waits on a condition variable between calls of the callback; a
// batch on one thread with a callback runs on the calling thread, which
// then reports from inside the rows.
#include <errno.h>
#include <stddef.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "api/call_checks.h"
#include "api/caller_progress.h"
#include "api/context.h"
#include "api/problem_form.h"
#include "api/row_forms.h"
#include "api/solve_row.h"
#include "common/export.h"

namespace ormid::api {
namespace {

// The rows of a probability batch or of a log-probability batch: the same
// inputs, and outputs that receive P and its error or log P and its error.
struct BatchView {
  int64_t rows;
  int64_t row_offset;
  const double* lower;
  const double* upper;
  const int* infinity;
  const double* mean;
  bool log_form;
  double* value;         // P, or log P
  double* error;         // its error
  int* status;
  int64_t* evaluations;  // or null
  int* method;           // or null
};

struct BatchJob {
  const ormid_context* context;
  const SharedForm* form;
  const ormid_problem* problem;  // for the rows' own matrices and df
  PerRowInputs per_row;
  const BatchView* batch;
  Tolerances tolerances;
  int64_t next = 0;     // next row to claim (atomic)
  int64_t done = 0;     // rows finished (atomic)
  CancelFlag own_cancel;
  // Asked between rows and inside them: own_cancel, raised by the calling
  // thread while workers run, or the flag of `caller` when the calling
  // thread computes the rows itself.
  CancelFlag* cancel = &own_cancel;
  CallerProgress* caller = nullptr;
  pthread_mutex_t mutex;
  pthread_cond_t finished;
  int running = 0;                 // worker threads still running (under mutex)
  int64_t first_invalid = -1;      // under mutex
  int first_invalid_code = ORMID_OK;
};

struct Worker {
  BatchJob* job;
  MethodStates* states;
  RowFormCache* forms;  // null unless rows bring their own matrices or df
};

void record_invalid(BatchJob& job, int64_t i, int code) {
  pthread_mutex_lock(&job.mutex);
  if (job.first_invalid < 0 || i < job.first_invalid) {
    job.first_invalid = i;
    job.first_invalid_code = code;
  }
  pthread_mutex_unlock(&job.mutex);
}

void solve_batch_row(BatchJob& job, MethodStates& states, RowFormCache* forms, int64_t i) {
  const BatchView& b = *job.batch;
  const SharedForm* own = job.form;
  int code = forms ? form_for_row(*job.problem, *job.form, job.per_row, i, *forms, &own)
                   : ORMID_OK;
  const SharedForm& form = *own;
  const int64_t offset = i * form.n;
  RowForm row;
  if (code == ORMID_OK)
    code = form_row(form, b.lower ? b.lower + offset : nullptr,
                    b.upper ? b.upper + offset : nullptr,
                    b.infinity ? b.infinity + offset : nullptr,
                    b.mean ? b.mean + offset : form.mean, row);
  RowAnswer a{__builtin_nan(""), __builtin_nan(""), ORMID_STATUS_INVALID_ROW, 0, code, false};
  if (code == ORMID_OK) {
    start_stream(*job.context, states, form.method, static_cast<uint64_t>(b.row_offset + i));
    a = solve_row(states, form, row, job.tolerances, job.cancel);
  }
  if (a.code != ORMID_OK) record_invalid(job, i, a.code);
  const bool answered = a.code == ORMID_OK;
  b.value[i] = b.log_form && answered ? a.log_value : a.value;
  b.error[i] = b.log_form && answered ? a.log_error : a.error;
  b.status[i] = a.status;
  if (b.evaluations) b.evaluations[i] = a.evaluations;
  if (b.method) b.method[i] = a.method;
}

void run_rows(BatchJob& job, MethodStates& states, RowFormCache* forms) {
  if (forms) forms->valid = false;
  for (;;) {
    if (job.caller ? cancelled(job.cancel) : cancel_raised(job.cancel)) return;
    const int64_t i = __atomic_fetch_add(&job.next, 1, __ATOMIC_RELAXED);
    if (i >= job.batch->rows) return;
    solve_batch_row(job, states, forms, i);
    const int64_t done = __atomic_add_fetch(&job.done, 1, __ATOMIC_RELEASE);
    if (job.caller) job.caller->done = done;
  }
}

void* worker_main(void* arg) {
  Worker& w = *static_cast<Worker*>(arg);
  run_rows(*w.job, *w.states, w.forms);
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

// Starts workers[first..count-1] on threads; returns how many started.
int start_threads(BatchJob& job, Worker* workers, pthread_t* threads, int first, int count) {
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

// The calling thread's part with a progress callback: report every
// interval until the workers are done, cancel when asked.
void report_progress(BatchJob& job, const CallOptions& call) {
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
    if (call.progress(call.progress_user, done, total) != 0) raise_cancel(job.cancel);
    pthread_mutex_lock(&job.mutex);
  }
  pthread_mutex_unlock(&job.mutex);
}

int run_batch(ormid_context& context, const ormid_problem& problem, const PerRowInputs& per_row,
              const BatchView& batch, const CallOptions& call) {
  const int64_t rows = batch.rows;
  int threads = call.threads == 0 ? machine_cores() : call.threads;
  if (threads > rows) threads = static_cast<int>(rows);
  // The context may hold more worker states than this batch uses, or fewer
  // when memory ran out (fewer threads then; the results are the same).
  int available = reserve_workers(context, threads);
  if (per_row.used && available > 0) available = reserve_row_forms(context, available);
  if (available < threads) threads = available;
  if (threads == 0) return ORMID_ERR_NO_MEMORY;

  BatchJob job;
  job.context = &context;
  job.form = context.form;
  job.problem = &problem;
  job.per_row = per_row;
  job.batch = &batch;
  job.tolerances = call.tolerances;
  pthread_mutex_init(&job.mutex, nullptr);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&job.finished, &attr);
  pthread_condattr_destroy(&attr);

  Worker workers[kMaxThreads];
  pthread_t handles[kMaxThreads];
  for (int k = 0; k < threads; ++k)
    workers[k] = Worker{&job, context.workers[k], per_row.used ? context.row_forms[k] : nullptr};
  int code = ORMID_OK;
  int started = 0;
  CallerProgress caller(call, rows);
  if (call.progress && threads == 1) {
    // One thread: the calling thread computes the rows and reports between
    // and inside them (no worker to start).
    job.caller = &caller;
    job.cancel = caller.cancel();
    run_rows(job, *workers[0].states, workers[0].forms);
  } else if (call.progress) {
    started = start_threads(job, workers, handles, 0, threads);
    if (started == 0) {
      code = ORMID_ERR_THREAD;
      raise_cancel(job.cancel);
    } else {
      report_progress(job, call);
    }
  } else {
    started = start_threads(job, workers, handles, 1, threads);
    run_rows(job, *workers[0].states, workers[0].forms);
  }
  for (int k = 0; k < started; ++k) pthread_join(handles[k], nullptr);
  pthread_cond_destroy(&job.finished);
  pthread_mutex_destroy(&job.mutex);

  // Every claimed row was finished or stopped (and then written as not
  // computed); the rest were never started.
  const int64_t claimed = job.next < rows ? job.next : rows;
  for (int64_t i = claimed; i < rows; ++i) {
    batch.value[i] = __builtin_nan("");
    batch.error[i] = __builtin_nan("");
    batch.status[i] = ORMID_STATUS_NOT_COMPUTED;
    if (batch.evaluations) batch.evaluations[i] = 0;
    if (batch.method) batch.method[i] = -1;
  }
  if (call.progress && code == ORMID_OK) call.progress(call.progress_user, job.done, rows);
  if (code != ORMID_OK) return code;
  if (cancel_raised(job.cancel)) return ORMID_ERR_CANCELLED;
  return job.first_invalid_code;
}

}  // namespace
}  // namespace ormid::api

using namespace ormid::api;

namespace {

// Checks shared by both batch forms, then the rows; `own` is the
// probability batch whose rows may bring their own matrices and df (null
// for a log-probability batch).
int solve_batch(ormid_context* context, const ormid_problem* problem, const BatchView& view,
                const ormid_batch* own, const ormid_options* options) {
  const ContextUse use(context);
  if (!use.taken()) return ORMID_ERR_BUSY;
  int code = check_problem(problem);
  CallOptions call;
  if (code == ORMID_OK) code = read_options(options, call);
  if (code != ORMID_OK) return code;
  if (view.rows < 0 || view.row_offset < 0 || view.row_offset > INT64_MAX - view.rows)
    return ORMID_ERR_ROWS;
  if (view.rows > 0 && (!view.value || !view.error || !view.status))
    return ORMID_ERR_NULL_ARGUMENT;
  PerRowInputs per_row;
  if (own) {
    code = read_per_row(*own, per_row);
    if (code != ORMID_OK) return code;
  }
  const ormid_problem shared = shared_part(*problem, per_row);
  code = form_shared(shared, *context->form, context->work);
  if (code == ORMID_OK) code = check_budget(*context->form, call.tolerances);
  if (code != ORMID_OK || view.rows == 0) return code;
  call.tolerances.log_target = view.log_form;
  return run_batch(*context, *problem, per_row, view, call);
}

}  // namespace

extern "C" ORMID_EXPORT int ormid_probability_batch(ormid_context* context,
                                                    const ormid_problem* problem,
                                                    const ormid_batch* batch,
                                                    const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  const BatchView view{batch->rows,  batch->row_offset, batch->lower,  batch->upper,
                       batch->infinity, batch->mean,    false,         batch->value,
                       batch->error, batch->status,     batch->evaluations, nullptr};
  return solve_batch(context, problem, view, batch, options);
}

extern "C" ORMID_EXPORT int ormid_log_probability_batch(ormid_context* context,
                                                        const ormid_problem* problem,
                                                        const ormid_log_batch* batch,
                                                        const ormid_options* options) {
  if (!context || !batch) return ORMID_ERR_NULL_ARGUMENT;
  if (!large_enough(batch)) return ORMID_ERR_STRUCT_SIZE;
  const BatchView view{batch->rows,      batch->row_offset, batch->lower,
                       batch->upper,     batch->infinity,   batch->mean,
                       true,             batch->log_value,  batch->log_error,
                       batch->status,    batch->evaluations, batch->method};
  return solve_batch(context, problem, view, nullptr, options);
}
