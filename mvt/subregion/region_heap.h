// The subregion integrator's priority queue: a binary heap of region
// numbers (counted from 1, stored as doubles in the work array) keyed on the
// regions' error estimates, largest at position 1.
#ifndef ORMID_MVT_SUBREGION_REGION_HEAP_H
#define ORMID_MVT_SUBREGION_REGION_HEAP_H

namespace ormid::subregion {

// trestr_: restores the heap after region `region` changed or was appended.
// heap[q - 1] holds the region at heap position q (1 .. size); errors[k - 1]
// is the error of region k. If the region is at the top it sifts down,
// otherwise it was appended at position `size` and sifts up. Comparisons are
// strict: equal errors never move and the left child wins a tie.
void restore_heap(int region, int size, double* heap, const double* errors);

}  // namespace ormid::subregion

#endif
