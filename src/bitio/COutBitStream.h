// Packs bits, most significant first, into words of 1..32 bits and hands each
// completed word to WriteWord. Mirror: CInBitStream (decoder library).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitio/IOutBitStreamer.h"

namespace quarlo {

class COutBitStream : public IOutBitStreamer {
 public:
  // wordBits is 1..32; a larger value is taken as 32.
  explicit COutBitStream(unsigned wordBits);

  int PutBit(int bit) override;
  int PutBits(uint32_t value, int n) override;
  uint32_t GetBitCount() const override { return bitCount; }
  // Whole bytes go to WriteBytes in one call while the stream sits on a byte
  // boundary of 8-bit words; otherwise bit by bit.
  void PutBytes(const uint8_t* bytes, size_t n) override;

  // Writes out the pending word: a partial one only when force is set, else
  // only a full word that WriteWord refused earlier. Returns 0 when nothing was
  // written, -1 when WriteWord refused, otherwise wordBits.
  int FlushWord(bool force);

 protected:
  // Takes one completed word; false means the word was refused (sink full).
  virtual bool WriteWord(uint32_t word) = 0;
  // Takes whole 8-bit words until one is refused; returns how many were taken.
  virtual size_t WriteBytes(const uint8_t* bytes, size_t n);

 private:
  uint32_t FirstMask() const { return 1u << (wordBits - 1); }
  // Steps shared by PutBit and PutBits: places one bit and hands a completed
  // word to WriteWord; false when that word was refused.
  bool Place(int bit);

  uint8_t wordBits;
  uint32_t mask;
  uint32_t accumulator = 0;
  uint32_t bitCount = 0;
};

}  // namespace quarlo
