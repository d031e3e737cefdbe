// Generated coefficient frames for the output guard: fixed sizes, level
// counts and value distributions, reproducible from a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarlo::test {

enum class GuardValues {
  kRandom,     // wide spread of signs and magnitudes, many below 1
  kSmooth,     // slowly varying, decaying towards the finer levels
  kSparse,     // zero but for a few large coefficients
  kFlat,       // one constant everywhere (zero in one frame)
  kHuge,       // magnitudes up to just below 2^31, some above 2^24
  kExactHalf,  // whole numbers and exact halves, the rounding edge
};

struct GuardFrame {
  int width;
  int height;
  int levels;
  GuardValues values;
  uint64_t seed;
};

// The frames the guard codes, smallest valid geometries included.
std::vector<GuardFrame> GuardFrameSet();

const char* GuardValuesName(GuardValues values);

// W x H little-endian floats in pyramid layout, as a coefficient file holds.
std::vector<uint8_t> GuardCoefficients(const GuardFrame& frame);

// 64-bit FNV-1a.
uint64_t Fnv1a(const std::string& bytes);

}  // namespace quarlo::test
