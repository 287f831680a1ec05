/* Sobol quasi-random sequence in up to six dimensions (libormid-sobol).
 *
 * Threads: calls may overlap; each holds the library's lock, so
 * overlapping calls hand out successive points in the order they get it;
 * for parallel work run one process per worker or use the reentrant
 * library libormid (<ormid/ormid.h>).
 *
 * int dllsobol(double* n, double* x);
 *
 *   n  in/out: the count. It is truncated toward zero to a 32-bit integer
 *      and the truncated value is written back (2.7 becomes 2.0, -1.5
 *      becomes -1.0). A value that is not a number becomes 0; a value beyond
 *      the 32-bit range saturates at the nearest limit (1e12 and +inf become
 *      2147483647.0, -inf becomes -2147483648.0).
 *      Negative: (re)start the sequence. 0 or more: hand out the next point
 *      with min(n, 6) coordinates (0 writes nothing but still advances the
 *      sequence).
 *   x  out: x[0] .. x[min(n, 6) - 1] receive the coordinates of the next
 *      point, each in [0, 1); nothing else is written, and a start writes
 *      nothing at all.
 *
 * Returns 0 on success; 1 when a start finds the sequence's tables already
 * built (the sequence is restarted all the same); 1 when the 2^30 - 1
 * points of the sequence are exhausted (nothing written; restart it).
 *
 * Start once with a negative count, then ask for the same number of
 * coordinates at every call: a coordinate not requested misses that
 * update. The first point after a start is (0.5, ..., 0.5). Requests before
 * any start return 0 and write zeros. After exhaustion the requests return
 * points again, but they are no longer points of the sequence.
 *
 * One generator per process.
 */
#ifndef ORMID_SOBOL_H
#define ORMID_SOBOL_H

#ifdef __cplusplus
extern "C" {
#endif

int dllsobol(double* n, double* x);

#ifdef __cplusplus
}
#endif

#endif
