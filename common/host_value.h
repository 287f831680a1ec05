// Conversions at the host boundary, shared by every library of the family.
#ifndef ORMID_COMMON_HOST_VALUE_H
#define ORMID_COMMON_HOST_VALUE_H

#include <stdint.h>

namespace ormid {

// Hosts pass counts, codes and flags as doubles. They become 32-bit signed
// integers by truncation toward zero; a value that is not a number becomes 0
// and a value beyond the 32-bit range saturates at the nearest limit, so no
// host value leads to an undefined conversion.
inline int32_t host_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace ormid

#endif
