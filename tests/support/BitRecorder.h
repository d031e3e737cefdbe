// Test helper: a bit sink that keeps every bit it is given, and coded bytes
// seen as a string of '0' and '1'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bitio/IOutBitStreamer.h"

namespace quarlo::test {

class BitRecorder final : public IOutBitStreamer {
 public:
  int PutBit(int bit) override {
    bits.push_back(bit != 0 ? '1' : '0');
    return 1;
  }
  int PutBits(uint32_t value, int n) override;
  uint32_t GetBitCount() const override { return static_cast<uint32_t>(bits.size()); }

  std::string bits;  // '0' and '1', in the order given
};

// The bits of bytes, most significant first.
std::string BitString(const uint8_t* bytes, size_t count);
std::string BitString(const std::vector<uint8_t>& bytes);

// Reads the n bits at pos, most significant first, and moves pos past them.
uint32_t TakeBits(const std::string& bits, size_t& pos, int n);

}  // namespace quarlo::test
