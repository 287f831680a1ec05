#include "api/row_runner.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "api/caller_progress.h"
#include "api/timespec_arithmetic.h"

namespace ormid::api {
namespace {

struct Job {
  RowTask* task;
  int64_t rows;
  int64_t next = 0;  // next row to claim (atomic)
  int64_t done = 0;  // rows finished (atomic)
  CancelFlag own_cancel;
  // Asked between rows and inside them: own_cancel, raised by the calling
  // thread while workers run, or the flag of `caller` when the calling
  // thread computes the rows itself.
  CancelFlag* cancel = &own_cancel;
  CallerProgress* caller = nullptr;
  pthread_mutex_t mutex;
  pthread_cond_t finished;
  int running = 0;             // worker threads still running (under mutex)
  int64_t first_invalid = -1;  // under mutex
  int first_invalid_code = ORMID_OK;
};

struct Worker {
  Job* job;
  int index;
};

void record_invalid(Job& job, int64_t i, int code) {
  pthread_mutex_lock(&job.mutex);
  if (job.first_invalid < 0 || i < job.first_invalid) {
    job.first_invalid = i;
    job.first_invalid_code = code;
  }
  pthread_mutex_unlock(&job.mutex);
}

void run_rows(Job& job, int worker) {
  for (;;) {
    if (job.caller ? cancelled(job.cancel) : cancel_raised(job.cancel)) return;
    const int64_t i = __atomic_fetch_add(&job.next, 1, __ATOMIC_RELAXED);
    if (i >= job.rows) return;
    const int code = job.task->solve(worker, i, job.cancel);
    if (code != ORMID_OK) record_invalid(job, i, code);
    const int64_t done = __atomic_add_fetch(&job.done, 1, __ATOMIC_RELEASE);
    if (job.caller) job.caller->done = done;
  }
}

void* worker_main(void* arg) {
  Worker& w = *static_cast<Worker*>(arg);
  run_rows(*w.job, w.index);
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
  return later(t, seconds);
}

// Starts workers[first..count-1] on threads; returns how many started.
int start_threads(Job& job, Worker* workers, pthread_t* threads, int first, int count) {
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
void report_progress(Job& job, const CallOptions& call) {
  pthread_mutex_lock(&job.mutex);
  while (job.running > 0) {
    const timespec deadline = after(call.progress_interval);
    int rc = 0;
    while (job.running > 0 && rc != ETIMEDOUT)
      rc = pthread_cond_timedwait(&job.finished, &job.mutex, &deadline);
    if (job.running == 0) break;
    pthread_mutex_unlock(&job.mutex);
    const int64_t done = __atomic_load_n(&job.done, __ATOMIC_ACQUIRE);
    if (call.progress(call.progress_user, done, job.rows) != 0) raise_cancel(job.cancel);
    pthread_mutex_lock(&job.mutex);
  }
  pthread_mutex_unlock(&job.mutex);
}

}  // namespace

int requested_threads(const CallOptions& call, int64_t rows) {
  int threads = call.threads == 0 ? machine_cores() : call.threads;
  if (threads > rows) threads = static_cast<int>(rows);
  return threads;
}

int run_row_task(RowTask& task, int64_t rows, int threads, const CallOptions& call) {
  Job job;
  job.task = &task;
  job.rows = rows;
  pthread_mutex_init(&job.mutex, nullptr);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&job.finished, &attr);
  pthread_condattr_destroy(&attr);

  Worker workers[kMaxThreads];
  pthread_t handles[kMaxThreads];
  for (int k = 0; k < threads; ++k) workers[k] = Worker{&job, k};
  int code = ORMID_OK;
  int started = 0;
  CallerProgress caller(call, rows);
  if (call.progress && threads == 1) {
    // One thread: the calling thread computes the rows and reports between
    // and inside them (no worker to start).
    job.caller = &caller;
    job.cancel = caller.cancel();
    run_rows(job, 0);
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
    run_rows(job, 0);
  }
  for (int k = 0; k < started; ++k) pthread_join(handles[k], nullptr);
  pthread_cond_destroy(&job.finished);
  pthread_mutex_destroy(&job.mutex);

  // Every claimed row was finished or stopped (and then written as not
  // computed by the task); the rest were never started.
  const int64_t claimed = job.next < rows ? job.next : rows;
  for (int64_t i = claimed; i < rows; ++i) task.not_computed(i);
  if (call.progress && code == ORMID_OK) call.progress(call.progress_user, job.done, rows);
  if (code != ORMID_OK) return code;
  if (cancel_raised(job.cancel)) return ORMID_ERR_CANCELLED;
  return job.first_invalid_code;
}

}  // namespace ormid::api
