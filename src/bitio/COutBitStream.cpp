// Bit packing: bits go MSB first into words of wordBits bits.
#include "bitio/COutBitStream.h"

#include <cassert>

namespace quarlo {

COutBitStream::COutBitStream(unsigned wordBitsIn) : wordBits(static_cast<uint8_t>(wordBitsIn > 32 ? 32 : wordBitsIn)) {
  assert(wordBits >= 1);
  mask = FirstMask();
}

bool COutBitStream::Place(int bit) {
  if (bit != 0) accumulator |= mask;
  mask >>= 1;
  if (mask != 0) return true;
  // A refused word stays in the accumulator with mask 0, so the next bit or
  // FlushWord offers the same word again; bits put meanwhile are dropped.
  if (!WriteWord(accumulator)) return false;
  accumulator = 0;
  mask = FirstMask();
  return true;
}

int COutBitStream::PutBit(int bit) {
  const bool taken = Place(bit);
  ++bitCount;  // counted even when the word was refused
  return taken ? 1 : 0;
}

int COutBitStream::PutBits(uint32_t value, int n) {
  assert(1 <= n && n <= 32);
  for (int k = n - 1; k >= 0; --k) {
    // Unlike PutBit, the bit whose word is refused is not counted.
    if (!Place(static_cast<int>((value >> k) & 1u))) return n - 1 - k;
    ++bitCount;
  }
  return n;
}

void COutBitStream::PutBytes(const uint8_t* bytes, size_t n) {
  if (wordBits != 8 || mask != FirstMask()) {
    IOutBitStreamer::PutBytes(bytes, n);
    return;
  }
  const size_t taken = WriteBytes(bytes, n);
  bitCount += static_cast<uint32_t>(8 * n);  // counted even when refused, as by PutBit
  if (taken < n) {
    // As after a refused PutBit: the word waits with mask 0, later bits drop.
    accumulator = bytes[taken];
    mask = 0;
  }
}

size_t COutBitStream::WriteBytes(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!WriteWord(bytes[i])) return i;
  }
  return n;
}

int COutBitStream::FlushWord(bool force) {
  if (mask == FirstMask() || (!force && mask != 0)) return 0;
  if (!WriteWord(accumulator)) return -1;
  accumulator = 0;
  mask = FirstMask();
  return wordBits;
}

}  // namespace quarlo
