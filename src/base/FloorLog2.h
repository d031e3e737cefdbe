// floor(log2 v) for v >= 2, and 0 for 0 and 1: the exponent of the first
// bit-plane threshold 2^e of a largest magnitude.
#pragma once

#include <cstdint>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

constexpr int FloorLog2(uint32_t value) {
  int e = 0;
  while (value > 1) {
    value >>= 1;
    ++e;
  }
  return e;
}

// The threshold exponent of a largest magnitude m: floor(m), truncated to an
// integer and taken as unsigned 32-bit.
// Throws QuarloError for a magnitude that is negative, NaN, infinite or not
// below 2^31: no threshold of the coders can carry it.
inline int MagnitudeExponent(float m) {
  if (!(m >= 0.0f && m < 2147483648.0f)) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "largest magnitude " + std::to_string(m) + " is not a finite value below 2^31");
  }
  return FloorLog2(static_cast<uint32_t>(static_cast<int64_t>(m)));
}

}  // namespace quarlo
