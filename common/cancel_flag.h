// A request to stop an integration that is under way.
//
// Every method state object holds a `CancelFlag*`, null by default: the
// five libraries never set it, so their code paths and results are those
// of a plain run. libormid points it at a flag while it solves a row; the
// drivers ask `cancelled(flag)` between passes and between blocks of
// points (a relaxed atomic load and a branch, nothing measurable beside a
// block of integrand values) and, when it says yes, stop at once. What a
// stopped driver leaves in its outputs is not an answer: the caller that
// raised the flag must discard it (libormid reports such a row as not
// computed).
//
// A flag is raised in one of two ways:
//   - by another thread: raise_cancel(flag) (a batch's calling thread when
//     the progress callback asks to stop);
//   - by the working thread itself through `poll`: when the work runs on
//     the thread that must also report progress (a single call, a
//     quantile), `poll` is called by cancelled() each time the flag is not
//     raised yet; it decides by itself how often to do more than read a
//     clock, and returns true to raise the flag.
// A new driver takes the flag the same way: ask cancelled() at a point
// where stopping costs nothing, and leave at once when it says yes.
#ifndef ORMID_COMMON_CANCEL_FLAG_H
#define ORMID_COMMON_CANCEL_FLAG_H

namespace ormid {

struct CancelFlag {
  int raised = 0;  // read and written atomically
  // Optional check run on the working thread (see above); null for none.
  bool (*poll)(CancelFlag* flag) = nullptr;
};

inline void raise_cancel(CancelFlag* flag) {
  __atomic_store_n(&flag->raised, 1, __ATOMIC_RELAXED);
}

// Whether the flag is raised, without running its poll; false for null.
inline bool cancel_raised(const CancelFlag* flag) {
  return flag != nullptr && __atomic_load_n(&flag->raised, __ATOMIC_RELAXED) != 0;
}

// Whether the work should stop now; false for a null flag.
inline bool cancelled(CancelFlag* flag) {
  if (flag == nullptr) return false;
  if (__atomic_load_n(&flag->raised, __ATOMIC_RELAXED) != 0) return true;
  if (flag->poll != nullptr && flag->poll(flag)) {
    raise_cancel(flag);
    return true;
  }
  return false;
}

}  // namespace ormid

#endif
