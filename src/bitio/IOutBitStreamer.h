// The bit sink that the arithmetic encoder writes into.
#pragma once

#include <cstddef>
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

  // True when the bits are read only once the stream has ended, so a writer
  // may hand them over in batches of whole bytes instead of bit by bit.
  virtual bool TakesBatches() const { return false; }
  // Puts n bytes, each most significant bit first: the same as PutBit for
  // each of their bits, results not looked at.
  virtual void PutBytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      for (int k = 7; k >= 0; --k) PutBit((bytes[i] >> k) & 1);
    }
  }
};

}  // namespace quarlo
