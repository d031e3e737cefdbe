// Test helper: a coded payload as a string of '0' and '1', and the stream
// header's frame fields read back from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarlo::testing_support {

inline std::string BitString(const uint8_t* bytes, size_t count) {
  std::string bits;
  bits.reserve(count * 8);
  for (size_t i = 0; i < count; ++i) {
    for (int k = 7; k >= 0; --k) bits += ((bytes[i] >> k) & 1) != 0 ? '1' : '0';
  }
  return bits;
}

inline std::string BitString(const std::vector<uint8_t>& bytes) { return BitString(bytes.data(), bytes.size()); }

struct HeaderFields {
  uint32_t width, height, levels, tag, meanBits, exponent, kind;
  bool operator==(const HeaderFields&) const = default;
};

// Reads the n bits at pos, most significant first, and moves pos past them.
inline uint32_t TakeBits(const std::string& bits, size_t& pos, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 1) | (bits.at(pos++) == '1' ? 1u : 0u);
  return value;
}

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

inline constexpr size_t kFrameFieldBits = 78;

}  // namespace quarlo::testing_support
