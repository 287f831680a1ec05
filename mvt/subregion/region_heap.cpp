/*
 * Keeps region numbers in a binary heap, largest error first, by moving one region with a new
 * error down from the top or up from the last slot.
 */
#include "mvt/subregion/region_heap.h"

namespace ormid::subregion {

void restore_heap(int region, int size, double* heap, const double* errors) {
  double* h = heap - 1;  // heap positions counted from 1
  auto error_at = [h, errors](int q) { return errors[static_cast<int>(h[q]) - 1]; };

  const double rgnerr = errors[region - 1];
  int q;
  if (h[1] == region) {
    q = 1;
    for (;;) {
      int child = 2 * q;
      if (child > size) break;
      if (child != size && error_at(child) < error_at(child + 1)) child = child + 1;
      if (!(rgnerr < error_at(child))) break;
      h[q] = h[child];
      q = child;
    }
  } else {
    q = size;
    for (;;) {
      const int parent = q / 2;
      if (!(parent >= 1 && rgnerr > error_at(parent))) break;
      h[q] = h[parent];
      q = parent;
    }
  }
  // The loops only shifted entries into the gap, so the region is written once, here.
  h[q] = region;
}

}  // namespace ormid::subregion
