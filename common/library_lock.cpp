// The library's lock: a recursive mutex of the C runtime, initialized at
// load time without running code and never destroyed.
#include "common/library_lock.h"

#include <pthread.h>

namespace ormid {
namespace {

pthread_mutex_t g_library_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// fork() copies the lock as it stands. Taking it before the fork keeps a
// child from inheriting a lock that a thread of the parent, which the child
// does not have, held in the middle of a call (and the state half written).
void before_fork() { pthread_mutex_lock(&g_library_lock); }
void after_fork_in_parent() { pthread_mutex_unlock(&g_library_lock); }
// The child's one thread cannot unlock a mutex whose owner was a thread of
// the parent; a fresh lock is the released one.
void after_fork_in_child() {
  const pthread_mutex_t released = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  g_library_lock = released;
}

// Registered once per library at load; the C runtime drops the handlers
// again when the library is unloaded.
__attribute__((constructor)) void register_fork_handlers() {
  pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
}

}  // namespace

void lock_library() { pthread_mutex_lock(&g_library_lock); }
void unlock_library() { pthread_mutex_unlock(&g_library_lock); }

}  // namespace ormid
