// The rounded magnitude floor(|v| + 0.5) that the coders' significance tests
// compare against integer thresholds. Double precision makes it exact for
// every float; halves round up.
#pragma once

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace quarlo {

inline double RoundedMagnitude(float v) { return std::floor(std::fabs(static_cast<double>(v)) + 0.5); }

// The bit width of the rounded magnitude of v, for v below 2^31 in
// magnitude; NaN, never significant, counts as 0. A rounded magnitude
// reaches T = 2^t exactly when its width reaches bit_width(T), and the width
// of a maximum is the maximum of the widths.
inline uint8_t RoundedWidth(float v) {
  const double r = RoundedMagnitude(v);
  return static_cast<uint8_t>(std::bit_width(r >= 1.0 ? static_cast<uint32_t>(r) : 0u));
}

// The bit width of T, a power of two: a magnitude m reaches T = 2^t exactly
// when bit_width(m) >= t + 1 = bit_width(T).
inline uint8_t ThresholdWidth(int32_t T) {
  assert(T > 0 && std::has_single_bit(static_cast<uint32_t>(T)));
  return static_cast<uint8_t>(std::bit_width(static_cast<uint32_t>(T)));
}

// RoundedWidth in float and integer steps, for the same range: the whole
// part of a float and what is left over are exact, so rounding up is the
// test of the fraction.
inline uint8_t RoundedWidthFast(float v) {
  const float a = std::fabs(v);
  if (!(a >= 0.5f)) return 0;  // NaN too
  const auto whole = static_cast<uint32_t>(a);
  const uint32_t rounded = whole + (a - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
  return static_cast<uint8_t>(std::bit_width(rounded));
}

}  // namespace quarlo
