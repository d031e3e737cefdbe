// A bit sink for tests that keeps every bit it is given, as a '0'/'1' string.
#pragma once

#include <cstdint>
#include <string>

#include "bitio/IOutBitStreamer.h"

namespace quarlo {

class RecordingBitSink final : public IOutBitStreamer {
 public:
  int PutBit(int bit) override {
    bits.push_back(bit != 0 ? '1' : '0');
    return 1;
  }
  int PutBits(uint32_t value, int n) override {
    for (int k = n - 1; k >= 0; --k) PutBit(static_cast<int>((value >> k) & 1u));
    return n;
  }
  uint32_t GetBitCount() const override { return static_cast<uint32_t>(bits.size()); }

  std::string bits;
};

}  // namespace quarlo
