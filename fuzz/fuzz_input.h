// Turns the fuzzer's bytes into the doubles a host could pass: raw bit
// patterns (every NaN, infinity and subnormal), values from a table of
// boundaries the routines test against, and small values near the region
// where the routines do real work. Running out of bytes yields zeros.
#ifndef ORMID_FUZZ_FUZZ_INPUT_H
#define ORMID_FUZZ_FUZZ_INPUT_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/host_value.h"

namespace ormid_fuzz {

// Values at and around the limits of counts, codes, dimensions, degrees of
// freedom, probabilities and the arithmetic itself.
inline constexpr double kBoundaries[] = {
    0.0,      -0.0,       1.0,      -1.0,      2.0,         3.0,          -2.0,
    0.5,      -0.5,       -1.5,     2.9,       3.99,        1e-300,       -1e-300,
    4.9e-324, -4.9e-324,  2.2e-308, 1.7e308,   -1.7e308,    1e12,         -1e12,
    37.0,     -37.0,      38.0,     9.0,       -9.0,        19.0,         20.0,
    21.0,     49.0,       50.0,     51.0,      99.0,        100.0,        101.0,
    5000.0,   5001.0,     100000.0, 100001.0,  2147483647., 2147483648.,  -2147483648.,
    -2147483649., 0.925,  0.925000011920929, 0.99999999, 1.0000001, 1e-17, 1 - 1e-16,
    NAN,      -NAN,       INFINITY, -INFINITY, 1e-5,        0.999,        10.0,
    -10.0,    1e100,      -1e100,   7.0,       8.0,         6.0,          0.1,
};
inline constexpr size_t kBoundaryCount = sizeof(kBoundaries) / sizeof(kBoundaries[0]);

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // One double: the first byte chooses how the rest is read.
  double value() {
    const uint8_t mode = byte();
    if (mode < 64) return kBoundaries[mode % kBoundaryCount];
    if (mode < 160) {
      // Small values: steps of 1/16 in [-8, 8).
      return (static_cast<int>(byte()) - 128) / 16.0;
    }
    if (mode < 200) {
      // Probabilities and correlations in [0, 1] with fine steps.
      const uint16_t u = static_cast<uint16_t>(byte() | (byte() << 8));
      return u / 65535.0;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
  }

  // A count in [lo, hi] taken from one byte, for sizes the harness bounds.
  int small(int lo, int hi) { return lo + static_cast<int>(byte()) % (hi - lo + 1); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Truncation toward zero exactly as the libraries do it, for the harness's
// own decisions about sizes.
inline int32_t as_int(double v) { return ormid::host_int(v); }

// The t series run about nu/2 terms per value; larger degrees of freedom
// only make a call slower, so harnesses fold them into a range that keeps
// each input fast (the termination tests cover the largest values).
inline int folded_degrees_of_freedom(double v) {
  const int nu = as_int(v);
  if (nu > 100000) return 100000 + nu % 1000;
  return nu;
}

// A host array of exactly `count` doubles on the heap, so that the address
// sanitizer reports any access past its end.
class HostArray {
 public:
  explicit HostArray(size_t count) : count_(count) {
    // A zero-length array is still a valid address with nothing behind it.
    data_ = static_cast<double*>(malloc(count > 0 ? count * sizeof(double) : 1));
  }
  ~HostArray() { free(data_); }
  HostArray(const HostArray&) = delete;
  HostArray& operator=(const HostArray&) = delete;

  double* get() { return data_; }
  double& operator[](size_t i) { return data_[i]; }
  size_t size() const { return count_; }

  void fill(Input& in) {
    for (size_t i = 0; i < count_; ++i) data_[i] = in.value();
  }
  void fill_with(double v) {
    for (size_t i = 0; i < count_; ++i) data_[i] = v;
  }

 private:
  double* data_;
  size_t count_;
};

// The same for 32-bit integers (routine-level codes).
class IntArray {
 public:
  explicit IntArray(size_t count) : count_(count) {
    data_ = static_cast<int*>(malloc(count > 0 ? count * sizeof(int) : 1));
  }
  ~IntArray() { free(data_); }
  IntArray(const IntArray&) = delete;
  IntArray& operator=(const IntArray&) = delete;

  int* get() { return data_; }
  int& operator[](size_t i) { return data_[i]; }
  size_t size() const { return count_; }

 private:
  int* data_;
  size_t count_;
};

// A broken promise of the libraries: print it and abort, which the fuzzer
// records as a crash together with the input.
// Extra detail printed with a failed check (the decoded call), if set.
inline void (*g_failure_report)() = nullptr;

[[noreturn]] inline void fail(const char* what, double a, double b, double c, double d) {
  if (g_failure_report != nullptr) g_failure_report();
  fprintf(stderr, "ormid fuzz check failed: %s (%.17g, %.17g, %.17g, %.17g)\n", what, a, b, c,
          d);
  abort();
}

inline void require(bool ok, const char* what, double a = 0, double b = 0, double c = 0,
                    double d = 0) {
  if (!ok) fail(what, a, b, c, d);
}

inline bool is_nan(double v) { return v != v; }

// The checks every integration routine's outputs must pass: a reported
// success carries a number and a non-negative error estimate.
inline void check_result(int status, double value, double errest) {
  if (status == 0) {
    require(!is_nan(value), "status 0 with a value that is not a number", value, errest);
    require(!is_nan(errest), "status 0 with an error that is not a number", value, errest);
    require(errest >= 0, "status 0 with a negative error", value, errest);
  }
}

// Averaging methods: the estimate is a mean of probabilities, up to the
// rounding of the running combination (results like 1 + 4e-16 occur).
inline void check_probability(int status, double value, const char* what) {
  if (status == 0 || status == 1) {
    if (!is_nan(value)) require(value >= -1e-12 && value <= 1 + 1e-12, what, value, status);
  }
}

}  // namespace ormid_fuzz

#endif
