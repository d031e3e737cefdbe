// The bit sink that the arithmetic encoder writes into.
#pragma once

#include <cstdint>

namespace quarlo {

class IOutBitStreamer {
 public:
  virtual ~IOutBitStreamer() = default;
  // Puts one bit (any non-zero value is a 1). Returns 1 when taken, 0 when the
  // word it completed was refused by the sink below.
  virtual int PutBit(int bit) = 0;
  // Puts the n (1..32) low bits of value, most significant first; returns the
  // number of bits taken.
  virtual int PutBits(uint32_t value, int n) = 0;
  virtual uint32_t GetBitCount() const = 0;
};

}  // namespace quarlo
