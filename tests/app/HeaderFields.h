// Test helper: the stream header's frame fields read back from a coded
// payload given as a string of '0' and '1'.
#pragma once

#include <cstdint>
#include <string>

#include "support/BitRecorder.h"

namespace quarlo::test {

struct HeaderFields {
  uint32_t width, height, levels, tag, meanBits, exponent, kind;
  bool operator==(const HeaderFields&) const = default;
};

// The 78 bits of the frame fields at the start of the payload.
inline HeaderFields ReadHeaderFields(const std::string& bits) {
  size_t pos = 0;
  HeaderFields h{};
  h.width = TakeBits(bits, pos, 13);
  h.height = TakeBits(bits, pos, 13);
  h.levels = TakeBits(bits, pos, 4);
  h.tag = TakeBits(bits, pos, 7);
  h.meanBits = TakeBits(bits, pos, 32);
  h.exponent = TakeBits(bits, pos, 5);
  h.kind = TakeBits(bits, pos, 4);
  return h;
}

}  // namespace quarlo::test
