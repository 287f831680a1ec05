// The lock that serializes a library's calls. The shipped libraries keep
// their generators, caches and working storage in one static instance each;
// every export that reads or writes that state holds this lock for its whole
// call, so calls from several threads take turns instead of corrupting the
// state. Routines that keep no state do not take it.
//
// One lock per library: the lock lives in the export layer with hidden
// visibility, and every library links its own copy of that layer.
//
// The lock is recursive, so a host integrand that the lattice driver calls
// may call back into the same library on the driver's thread. A fork()
// waits until no call is in progress, and the child starts with the lock
// free, whatever other threads of the parent were doing.
#ifndef ORMID_COMMON_LIBRARY_LOCK_H
#define ORMID_COMMON_LIBRARY_LOCK_H

namespace ormid {

void lock_library();
void unlock_library();

// Holds the library's lock for the lifetime of the object.
class LibraryLock {
 public:
  LibraryLock() { lock_library(); }
  ~LibraryLock() { unlock_library(); }
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
};

}  // namespace ormid

#endif
