// Draws the parameters of a fuzz case from the fuzzer's bytes: small numbers
// from the front, the rest as raw bytes. An exhausted input reads as zeros,
// so every byte string is a case and short inputs give small ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quarlo::fuzz {

class FuzzInput final {
 public:
  FuzzInput(const uint8_t* dataIn, size_t sizeIn) : data(dataIn), size(sizeIn) {}

  uint8_t Byte() { return pos < size ? data[pos++] : 0; }

  // Little-endian, zeros past the end.
  uint32_t Word32() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t{Byte()} << (8 * i);
    return word;
  }

  // A value in lo..hi (hi - lo below 2^16), from one byte or two.
  int Range(int lo, int hi) {
    const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    const uint32_t raw = span <= 256 ? Byte() : (uint32_t{Byte()} | uint32_t{Byte()} << 8);
    return lo + static_cast<int>(raw % span);
  }

  bool Flag() { return (Byte() & 1) != 0; }

  float Float() {
    const uint32_t bits = Word32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Everything not read yet; reading stops there.
  std::span<const uint8_t> Rest() {
    const std::span<const uint8_t> rest(data + pos, size - pos);
    pos = size;
    return rest;
  }

  size_t Left() const { return size - pos; }

 private:
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

}  // namespace quarlo::fuzz
