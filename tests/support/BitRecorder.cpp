// The recording bit sink and the bit strings the coder tests compare.
#include "support/BitRecorder.h"

namespace quarlo::test {

// Puts written bits and coded bytes into the same text of '0' and '1', most significant bit first,
// so that a test can compare them directly or read fields back from them.
int BitRecorder::PutBits(uint32_t value, int n) {
  for (int k = n - 1; k >= 0; --k) PutBit(static_cast<int>((value >> k) & 1u));
  return n;
}

std::string BitString(const uint8_t* bytes, size_t count) {
  std::string bits;
  bits.reserve(count * 8);
  for (size_t i = 0; i < count; ++i) {
    for (int k = 7; k >= 0; --k) bits += ((bytes[i] >> k) & 1) != 0 ? '1' : '0';
  }
  return bits;
}

std::string BitString(const std::vector<uint8_t>& bytes) { return BitString(bytes.data(), bytes.size()); }

uint32_t TakeBits(const std::string& bits, size_t& pos, int n) {
  uint32_t value = 0;
  // The checked at() throws std::out_of_range when the bits run out. Reading 3 bits of "101" takes
  // value through 1 and 2 to 5.
  for (int i = 0; i < n; ++i) value = (value << 1) | (bits.at(pos++) == '1' ? 1u : 0u);
  return value;
}

}  // namespace quarlo::test
